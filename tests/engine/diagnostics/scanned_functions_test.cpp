// Which function definitions count as scanned: a function or method record whose declaration
// range is the definition's own range; and the missing-parameter rule over dotted and method names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/annotations/function_record.hpp"
#include "engine/diagnostics/missing_annotation.hpp"
#include "engine/diagnostics/scanned_functions.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::diagnostics {
namespace {

using annotations::ExternalGlobal;
using annotations::GlobalKind;
namespace global_kind = annotations::global_kind;

// The nested function lies wholly inside the method, so the tests can tell a record whose range
// equals a definition's from one that merely covers or touches it. The first `x)` in the text is
// the method's own parameter, which the offset search below relies on.
constexpr std::string_view SOURCE =
    "Lib = {}\n"
    "function Lib.Sub:Method(x)\n"
    "  local f = function(y) return y end\n"
    "end\n"
    "function Lib.plain(z) end\n";

// The function definitions of the source, in source order: the method, the nested function, `plain`.
std::vector<syntax::SyntaxNode> definitions(const syntax::SyntaxTree& tree) {
  // The tests index the result by position, so a new function in SOURCE shifts what `defs[0]` to
  // `defs[2]` stand for.
  std::vector<syntax::SyntaxNode> out;
  for (syntax::SyntaxNode node : tree.root().descendant_nodes()) {
    if (node.kind() == syntax::SyntaxKind::FunctionDefinition) out.push_back(node);
  }
  return out;
}

// Each record gets the same name whatever it covers, so only the kind and the range can make a
// case match or fail.
ExternalGlobal record_over(syntax::TextSize start, syntax::TextSize end, GlobalKind kind) {
  ExternalGlobal g;
  g.name = "Lib";
  g.kind = std::move(kind);
  g.decl_start = start;
  g.decl_end = end;
  return g;
}

TEST(ScannedFunctions, MatchesTheDefinitionByItsWholeRange) {
  const syntax::SyntaxTree tree = syntax::parser::parse(SOURCE);
  const auto defs = definitions(tree);
  // Asserted rather than expected, because the lines below index three definitions without
  // checking.
  ASSERT_EQ(defs.size(), 3u);
  const syntax::TextRange method = *defs[0].text_range();
  const syntax::TextRange nested = *defs[1].text_range();
  // The first line takes 9 characters and `function Lib.Sub:Method(` another 24, so this is offset
  // 33. The range `x` to `x + 1` then covers just the parameter, strictly inside the method.
  const auto x = static_cast<syntax::TextSize>(std::string_view(SOURCE).find("x)"));

  // The record the function record builder makes for the method statement, as the scan names it.
  ExternalGlobal built = annotations::function_declaration_record(defs[0], defs[0], true, std::nullopt);
  // Name and kind are set by hand, while the range stays as the builder made it. The first case
  // therefore checks that the builder's range and the lookup's idea of a definition's range agree.
  built.name = "Lib";
  built.kind = global_kind::Method{{"Sub"}, "Method", true};

  struct Case {
    const char* name;
    ExternalGlobal record;
    // Parallel to `defs`: the loop reads one entry for each definition, so a case needs exactly
    // three.
    std::vector<bool> matches;  // per definition
  };
  // The cases vary one thing at a time: the member record has the method's exact range but another
  // kind, and the next one has the right kind but ends one character early. Neither may match.
  const std::vector<Case> cases = {
      {"built method record", built, {true, false, false}},
      {"plain function record over the method", record_over(method.start, method.end, global_kind::Function{}),
       {true, false, false}},
      {"record of the nested function", record_over(nested.start, nested.end, global_kind::Function{}),
       {false, true, false}},
      {"member record over the method is no function declaration",
       record_over(method.start, method.end, global_kind::Member{{"Sub"}, "Method"}), {false, false, false}},
      {"range that only starts at the method", record_over(method.start, method.end - 1, global_kind::Function{}),
       {false, false, false}},
      {"range inside the method", record_over(x, x + 1, global_kind::Function{}), {false, false, false}},
      {"record without a range", record_over(0, 0, global_kind::Function{}), {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh set holding a single record, so a match can come from this case's record alone.
    const ScannedFunctions scanned({c.record});
    for (std::size_t i = 0; i < defs.size(); ++i) EXPECT_EQ(scanned.records(defs[i]), c.matches[i]) << i;
  }

  // Several records: each definition is found whatever the records' order.
  const ScannedFunctions all({record_over(defs[2].text_range()->start, defs[2].text_range()->end, global_kind::Function{}),
                              built});
  // The records go in with `plain` ahead of the method, the reverse of source order. The nested
  // function has no record of its own and must stay unmatched, although the method's range
  // encloses it.
  EXPECT_TRUE(all.records(defs[0]));
  EXPECT_FALSE(all.records(defs[1]));
  EXPECT_TRUE(all.records(defs[2]));
}

// `y` has its `@param`, and `w` belongs to a function on the local table `T`, so neither is
// expected in the result. That leaves `x` from the method name and `a` and `b` from the dotted
// one.
TEST(ScannedFunctions, DottedAndMethodNamesAreChecked) {
  const std::string source =
      "Lib = { Sub = {} }\n"
      "function Lib.Sub:Method(x) end\n"
      "---@param y number\n"
      "function Lib.Sub:Documented(y) end\n"
      "function Lib.Sub.Field(a, b) end\n"
      "local T = {}\n"
      "function T.hidden(w) end\n";
  const auto lines = testing::run_rule(rule_missing_annotation(), source);
  // The search texts carry the character after the parameter, because a bare `a` or `b` already
  // occurs earlier in the source, in `@param` and in `Lib`.
  EXPECT_EQ(lines, testing::expect_lines(source, {
                                                     {"missing-param-annotation", "parameter `x` has no `@param` annotation", "x)", 0, 1},
                                                     {"missing-param-annotation", "parameter `a` has no `@param` annotation", "a,", 0, 1},
                                                     {"missing-param-annotation", "parameter `b` has no `@param` annotation", "b)", 0, 1},
                                                 }));
}

}  // namespace
}  // namespace orvane::engine::diagnostics
