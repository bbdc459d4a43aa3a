// The type-text forms and function-type readings the cross-file comparison relies on,
// including texts nested past the annotation parser's limit and very long texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/crossfile/report_helpers.hpp"
#include "cli/crossfile/type_texts.hpp"
#include "engine/annotations/annotation_type.hpp"

namespace orvane::cli::crossfile {
namespace {

TEST(CrossfileTypeTexts, NormalizeTypeTextTable) {
  struct Case {
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      {"?", "any"},
      {"(?)", "(any)"},
      {"any?", "any"},
      {"many?", "many?"},
      {"string?", "string?"},
      {"fun(?)", "fun(any)"},
      {"fun(x: any, y?: any): any?", "fun(x, y?): any"},
      {"fun(a:number,b : any)", "fun(a:number, b )"},
      {"fun(cb: fun(x: any): any): any", "fun(cb: fun(x)): any"},
      {"fun(a: number", "fun(a: number"},
      {"", ""},
      // A return part's function type is rewritten too.
      {"fun(): fun(a: any,  b)", "fun(): fun(a, b)"},
      {"x | ?", "x | any"},
      {"\xC3\xA9?", "\xC3\xA9?"},                  // a non-ASCII letter ends a type
      {"{\xE2\x80\xA6}?", "{\xE2\x80\xA6}?"},      // so does the ellipsis
      {"\xC2\xB7?", "\xC2\xB7" "any"},             // a middle dot does not
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_type_text(c.input), c.expected) << c.input;
}

TEST(CrossfileTypeTexts, EndsWithTypeChar) {
  EXPECT_FALSE(ends_with_type_char(""));
  EXPECT_FALSE(ends_with_type_char("number?"));
  EXPECT_FALSE(ends_with_type_char("a, "));
  EXPECT_TRUE(ends_with_type_char("\xE2\x80\xA6"));
  EXPECT_TRUE(ends_with_type_char("x\"" ));
  EXPECT_TRUE(ends_with_type_char("\xD9\xA3"));   // Arabic-Indic digit three
  EXPECT_FALSE(ends_with_type_char("a\xE2\x80"));  // cut-off sequence
}

TEST(CrossfileTypeTexts, SplitFunParams) {
  auto empty = split_fun_params(")");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->params.empty());
  EXPECT_EQ(empty->rest, "");

  auto trailing = split_fun_params("a, )");
  ASSERT_TRUE(trailing);
  EXPECT_EQ(trailing->params, (std::vector<std::string_view>{"a", ""}));

  auto generic = split_fun_params("t: table<string, number>): x");
  ASSERT_TRUE(generic);
  EXPECT_EQ(generic->params, (std::vector<std::string_view>{"t: table<string, number>"}));
  EXPECT_EQ(generic->rest, ": x");

  // A stray closer never takes the depth below zero.
  auto stray = split_fun_params("a], b)");
  ASSERT_TRUE(stray);
  EXPECT_EQ(stray->params, (std::vector<std::string_view>{"a]", "b"}));

  EXPECT_FALSE(split_fun_params("a: number"));
  EXPECT_FALSE(split_fun_params("cb: fun(a)"));
}

TEST(CrossfileTypeTexts, SignaturesAndCounts) {
  auto sig = fun_signature_of("fun(x?: number, y, z?): string");
  ASSERT_TRUE(sig);
  ASSERT_EQ(sig->params.size(), 3u);
  EXPECT_EQ(sig->params[0], (FunParam{"x", "?number"}));
  EXPECT_EQ(sig->params[1], (FunParam{"y", std::nullopt}));
  EXPECT_EQ(sig->params[2], (FunParam{"z", std::nullopt}));
  EXPECT_EQ(sig->rest, ": string");

  auto nested = fun_signature_of("fun(cb: fun(a, b), c)");
  ASSERT_TRUE(nested);
  ASSERT_EQ(nested->params.size(), 2u);
  EXPECT_EQ(nested->params[0], (FunParam{"cb", "fun(a, b)"}));

  auto none = fun_signature_of("fun()");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->params.empty());
  EXPECT_EQ(none->rest, "");

  EXPECT_FALSE(fun_signature_of("fun(a: number"));
  EXPECT_FALSE(fun_signature_of("number"));
  EXPECT_EQ(count_typed_params("fun(a: number"), 0u);
  EXPECT_EQ(count_typed_params("fun()"), 0u);
  EXPECT_EQ(count_typed_params("fun(a: number, b, c: fun(x: y))"), 2u);
  EXPECT_EQ(count_typed_params("x: fun(a: b)"), 0u);
}

TEST(CrossfileTypeTexts, UnionBaseAndUntyped) {
  EXPECT_EQ(union_base("string | nil"), "string");
  EXPECT_EQ(union_base("string?"), "string");
  EXPECT_EQ(union_base("string"), "string");
  EXPECT_EQ(union_base("nil | nil"), "");
  EXPECT_EQ(union_base("a? | b?? | nil"), "a | b?");
  EXPECT_TRUE(is_untyped_type("any"));
  EXPECT_TRUE(is_untyped_type("nil"));
  EXPECT_TRUE(is_untyped_type("<none>"));
  EXPECT_FALSE(is_untyped_type("Any"));
  EXPECT_FALSE(is_untyped_type("any?"));
}

// One parser serves the report helpers and the classification: the list operations are the
// per-text ones applied to every text.
TEST(CrossfileTypeTexts, ReportHelpersShareTheTextFunctions) {
  EXPECT_EQ(normalize_param_texts({"x: any", "any", "x: number", ": any", "x: any: any", "cb: fun(a: any): any"}),
            (std::vector<std::string>{"x", "any", "x: number", "", "x: any", "cb: fun(a)"}));
  const std::vector<std::string> typed{"fun(a: number, b)", "fun(a, b: string, c: table)"};
  EXPECT_EQ(max_typed_param_count(typed), 2u);
  const std::vector<std::string> plain{"number", "string"};
  EXPECT_EQ(max_typed_param_count(plain), 0u);

  auto both = parse_fun_signatures(typed);
  ASSERT_TRUE(both);
  ASSERT_EQ(both->size(), 2u);
  EXPECT_EQ((*both)[1], *fun_signature_of(typed[1]));
  for (const char* bad : {"number", "fun(a, b"}) {
    const std::vector<std::string> mixed{"fun(a)", bad, "fun(b)"};
    EXPECT_FALSE(parse_fun_signatures(mixed)) << bad;
  }
  EXPECT_TRUE(parse_fun_signatures(std::vector<std::string>{})->empty());
}

std::string nested_fun(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "fun(a: any, cb: ";
  text += "x";
  for (std::size_t i = 0; i < depth; ++i) text += ")";
  return text;
}

TEST(CrossfileTypeTexts, DeepNestingStopsAtTheAnnotationLimit) {
  // Below the limit every level is rewritten.
  EXPECT_EQ(normalize_type_text(nested_fun(3)), "fun(a, cb: fun(a, cb: fun(a, cb: x)))");
  // Far past it the call returns, and the levels beyond the limit stay as written.
  const std::string deep = nested_fun(20000);
  const std::string result = normalize_type_text(deep);
  const std::size_t limit = engine::annotations::MAX_TYPE_NESTING;
  EXPECT_EQ(result.substr(0, 12), "fun(a, cb: f");
  EXPECT_NE(result.find("fun(a: any, cb: "), std::string::npos);
  EXPECT_EQ(result.find("fun(a: any, cb: "), limit * std::string("fun(a, cb: ").size());
}

TEST(CrossfileTypeTexts, HugeTextsPassInOnePiece) {
  std::string flat(1 << 20, 'x');
  EXPECT_EQ(normalize_type_text(flat), flat);
  std::string open = "fun(" + std::string(1 << 20, 'a');
  EXPECT_EQ(normalize_type_text(open), open);
  EXPECT_EQ(count_typed_params(open), 0u);
  EXPECT_FALSE(fun_signature_of(open));
}

}  // namespace
}  // namespace orvane::cli::crossfile
