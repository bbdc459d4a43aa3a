// The two name lookups of the rules: the name token of a definition range, and the
// variable a name at an offset refers to.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/queries/name_token_range.hpp"
#include "engine/analysis/queries/symbol_at_offset.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::queries {
namespace {

// `tree` must be declared before `file`: members are initialised in declaration order, and the
// analysis is built from the tree.
struct Parsed {
  std::shared_ptr<const syntax::SyntaxTree> tree;
  FileAnalysis file;
  explicit Parsed(std::string_view source)
      : tree(std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(source))),
        file(pipeline::analyze_file(tree, testing::TestStoreBuilder().build(), ir::AnalysisOptions{})) {}
  // Finds the marker as plain text, also inside longer words, and moves on `skip` further
  // occurrences, so 0 means the first. The marker must occur at least skip + 1 times.
  TextSize at(std::string_view marker, std::size_t skip = 0) const {
    std::size_t pos = tree->source().find(marker);
    for (; skip > 0; --skip) pos = tree->source().find(marker, pos + 1);
    return static_cast<TextSize>(pos);
  }
};

TEST(NameTokenRangeAt, FirstMatchingNameOrParameterBeforeTheLimit) {
  const Parsed p("local ab, b = b, 1\nlocal function f(b) end\n");
  const syntax::SyntaxTree& tree = *p.tree;
  const TextSize end = static_cast<TextSize>(tree.source().size());
  struct Case {
    const char* name;
    TextSize from;
    TextSize limit;
    std::string_view text;
    std::optional<syntax::TextRange> expected;
  };
  // In the source `ab` covers 6 to 8, the first lone `b` 10 to 11 and the parameter 36 to 37. A
  // limit of 10 shuts out the token that starts at 10, whereas a start of 7, in the middle of
  // `ab`, still finds the whole token.
  const Case cases[] = {
      {"a name, not a longer one", 0, 18, "b", syntax::TextRange{10, 11}},
      {"the limit excludes later tokens", 0, 10, "b", std::nullopt},
      {"from inside a token on", 7, 18, "ab", syntax::TextRange{6, 8}},
      {"a parameter", 19, end, "b", syntax::TextRange{36, 37}},
      {"no such name", 0, end, "zz", std::nullopt},
      {"past the end of the text", end, end + 5, "b", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(name_token_range_at(tree, c.from, c.limit, c.text), c.expected) << c.name;
}

TEST(SymbolAtOffset, ResolvesTheNameUnderTheOffset) {
  // The four x in order are the outer declaration, the inner declaration, the inner one's value
  // and the argument of print. The skips 0 to 3 below count on no other x coming before them.
  const Parsed p("local x = 1\ndo local x = x\nprint(x) end\nlocal function f(a) return a end\n");
  const auto first = symbol_at_offset(p.file, *p.tree, p.at("x"));
  const auto second = symbol_at_offset(p.file, *p.tree, p.at("x", 1));
  const auto right = symbol_at_offset(p.file, *p.tree, p.at("x", 2));
  const auto read = symbol_at_offset(p.file, *p.tree, p.at("x", 3));
  ASSERT_TRUE(first && second && right && read);
  EXPECT_NE(first->symbol, second->symbol);
  // The value of `local x = x` is the outer x; the read after it is the inner one.
  EXPECT_EQ(right->symbol, first->symbol);
  EXPECT_EQ(read->symbol, second->symbol);
  EXPECT_EQ(read->name, "x");
  EXPECT_EQ(read->start, p.at("x", 3));

  // Adding 1 steps over the parenthesis, and adding 7 below steps over "return " to reach the
  // name.
  const auto param = symbol_at_offset(p.file, *p.tree, p.at("(a)") + 1);
  const auto use = symbol_at_offset(p.file, *p.tree, p.at("return a") + 7);
  ASSERT_TRUE(param && use);
  EXPECT_EQ(param->symbol, use->symbol);

  EXPECT_EQ(symbol_at_offset(p.file, *p.tree, p.at("=")), std::nullopt);
  // `print` is a name, but no variable declared in this source, so there is no symbol to give.
  EXPECT_EQ(symbol_at_offset(p.file, *p.tree, p.at("print")), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
