// Parsing annotation type expressions: the ordered rules, malformed text and the nesting limit.
#include "engine/annotations/annotation_type.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/annotations/type_dump.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::dump;

TEST(AnnotationTypeParse, Rules) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"", "S()"},
      {"   ", "S()"},
      {"string", "S(string)"},
      {R"("a" | "b")", R"(U[S("a"), S("b")])"},
      {"string?", "U[S(string), S(nil)]"},
      {"?string", "U[S(string), S(nil)]"},
      {"?", "U[S(any), S(nil)]"},
      {"A|B?", "U[U[S(A), S(B)], S(nil)]"},
      {"A | B!", "NN(U[S(A), S(B)])"},
      {"fun(a: number, b?: string, ...): boolean, string?",
       "F(a:S(number), b?:S(string);S(boolean), U[S(string), S(nil)];va)"},
      {"fun(...string)", "F(...:S(string);;va)"},
      {"fun(...)", "F(;;va)"},
      {"fun(...: number)", "F(...:S(number);;va)"},
      {"fun(a, )", "F(a:S(any), :S(any);)"},
      {"fun( )", "F(:S(any);)"},
      {"fun(x?\?)", "F(x?:S(any);)"},
      {"async fun(): T", "F(;S(T))"},
      {"fun(a", "S(fun(a)"},
      {"fun(): T?", "F(;U[S(T), S(nil)])"},
      {"fun(): T!", "F(;NN(S(T)))"},
      {"A | fun(): R | S", "U[S(A), F(;U[S(R), S(S)])]"},
      {"A & B | D", "U[I[S(A), S(B)], S(D)]"},
      {"A | B | D", "U[S(A), S(B), S(D)]"},
      {"A | B[]", "U[S(A), Arr(S(B))]"},
      {"...A | B", "VA(U[S(A), S(B)])"},
      {"string[]", "Arr(S(string))"},
      {"(A | B)[]", "Arr(U[S(A), S(B)])"},
      {"T[ ]", "Arr(S(T))"},
      {"T[K]", "IA(T;S(K))"},
      {"a.b[K]", "S(a.b[K])"},
      {"[A][B]", "S([A][B])"},
      {"table<string, number>", "P(table;S(string), S(number))"},
      {"Foo<>", "P(Foo;S())"},
      {"{}", "S(table)"},
      {"[]", "S(table)"},
      {"[A, B]", "T{[1]:S(A), [2]:S(B)}"},
      {"{a: number, b?: string, [1]: boolean}", "T{a:S(number), b:U[S(string), S(nil)], [1]:S(boolean)}"},
      {"{[01]: x}", "T{[01]:S(x)}"},
      {"{[string]: number}", "P(table;S(string), S(number))"},
      {"{[string]: number, n: integer}", "I[P(table;S(string), S(number)), T{n:S(integer)}]"},
      {"{[string]: number, [K]: V}", "P(table;S(string), S(number))"},
      {"{a: fun(): A, B}", "T{a:F(;S(A), S(B))}"},
      {"{nocolon, ?: x, a:}", "S(table)"},
      {"(string, number)", "Tup(S(string), S(number))"},
      {"(string)", "S(string)"},
      {"()", "S()"},
      {"(string name, number)", "Tup(S(string) name, S(number))"},
      {"(a)(b)", "S((a)(b))"},
      {"keyof MyClass", "K(MyClass)"},
      {"keyof A | B", "U[K(A), S(B)]"},
      {"keyof ", "S(keyof)"},
      {"...", "VA(S(any))"},
      {"&...T", "I[VA(S(T))]"},
      {"`T`", "BT(S(T))"},
      {"``", "BT(S())"},
      {"'x|y'", "S('x|y')"},
      {"{a: 'x, y'}", "T{a:S('x, y')}"},
      // Unbalanced or unterminated brackets degrade to text.
      {"table<string", "S(table<string)"},
      {"{a: number", "S({a: number)"},
      {"(((", "S(((()"},
      {"))", "S()))"},
      {"[[", "S([[)"},
      {"|", "U[S(), S()]"},
      {"\"unterminated | x", "S(\"unterminated | x)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh state for each row keeps an overflow in one text from marking the next. Depth must
    // be back at zero even for malformed text, or a reused state would lose part of its nesting
    // allowance with every parse.
    TypeParseState state;
    EXPECT_EQ(dump(parse_annotation_type(c.text, state)), c.expected);
    EXPECT_FALSE(state.overflowed);
    EXPECT_EQ(state.depth, 0u);
  }
}

// A plain name reads as its simple type without going through the rules; the rules give the
// same for each, and the texts next to plain names still take their own rule.
TEST(AnnotationTypeParse, PlainNamesReadAsTheRulesReadThem) {
  const char* texts[] = {"number", "  Mod12  ", "_x", "Lib.Sub.Type", "a.", "x1.y2", ".x", "...", "..x",
                         "a.b?", "a-b", "fun", "keyof", "async", "a b", "\ta\n", "T!", "é"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    TypeParseState rules_state;
    // The rules are entered directly here, so the test counts by hand the level that an enclosing
    // parse_annotation_type call would hold.
    ++rules_state.depth;
    const AnnotationType by_rules = parse_type_expression(text, rules_state);
    EXPECT_EQ(parse_annotation_type(text), by_rules);
  }
  TypeParseState deep;
  // Starting at the limit, even a plain name must come back as any with the flag set, so the short
  // path for names may not skip the depth check.
  deep.depth = MAX_TYPE_NESTING;
  EXPECT_EQ(parse_annotation_type("number", deep), AnnotationType::simple("any"));  // the limit still holds
  EXPECT_TRUE(deep.overflowed);
}

TEST(AnnotationTypeParse, NestingLimit) {
  // With 63 pairs the name is the 64th nested parse and still fits. One more pair makes it the
  // 65th, which yields any; parentheses around a single type leave just that type, so any is also
  // the result of the whole text.
  auto nested = [](int pairs) { return std::string(pairs, '(') + "x" + std::string(pairs, ')'); };
  TypeParseState ok;
  EXPECT_EQ(dump(parse_annotation_type(nested(63), ok)), "S(x)");
  EXPECT_FALSE(ok.overflowed);

  TypeParseState deep;
  EXPECT_EQ(dump(parse_annotation_type(nested(64), deep)), "S(any)");
  EXPECT_TRUE(deep.overflowed);
  // Giving up at the limit still has to unwind every level that was counted.
  EXPECT_EQ(deep.depth, 0u);

  // The flag stays set for later parses on the same state.
  EXPECT_EQ(dump(parse_annotation_type("string", deep)), "S(string)");
  EXPECT_TRUE(deep.overflowed);
}

TEST(AnnotationTypeParse, HugeAndHostileInputNeverCrashes) {
  // The inputs cover unclosed and balanced nesting far past the limit, a long run of postfix
  // marks, broken UTF-8 and an embedded NUL. The NUL string is built with its length of 7, since a
  // plain C string would end after "a".
  const std::string inputs[] = {
      std::string(200000, '('),
      std::string(100000, '<') + std::string(100000, '>'),
      "fun(" + std::string(50000, '[') + ")",
      std::string(20000, '?') + "x",
      [] {
        std::string s;
        for (int i = 0; i < 5000; ++i) s += "table<";
        s += "x";
        for (int i = 0; i < 5000; ++i) s += ">";
        return s;
      }(),
      std::string("\xff\xfe\x80 | \xc3 ( \xe2\x82"),
      std::string("a\0b | c", 7),
  };
  for (const std::string& in : inputs) {
    TypeParseState state;
    // No particular type is expected, only that parsing returns and that the result can be walked
    // by to_text.
    AnnotationType t = parse_annotation_type(in, state);
    (void)t.to_text();
    EXPECT_EQ(state.depth, 0u);
  }
}

TEST(AnnotationTypeParse, SplittersKeepQuotesAndReturnTypesWhole) {
  using V = std::vector<std::string_view>;
  // A top-level "|" or "," after a fun return colon belongs to the return type, so each of these
  // two texts stays one piece.
  EXPECT_EQ(split_top_level("fun(a): A | B", '|'), (V{"fun(a): A | B"}));
  EXPECT_EQ(split_top_level("fun(): A, B", ','), (V{"fun(): A, B"}));
  EXPECT_EQ(split_top_level("a, 'b, c', \"d,e\"", ','), (V{"a", " 'b, c'", " \"d,e\""}));
  // Pieces are views into the input and are not trimmed. Empty ones are kept: empty text gives one
  // empty piece, and "a,,b" gives three pieces, so positions in a list are not shifted.
  EXPECT_EQ(split_top_level("", ','), (V{""}));
  EXPECT_EQ(split_top_level("a,,b", ','), (V{"a", "", "b"}));
  EXPECT_EQ(split_signature_list("a: table<K, V>, b"), (V{"a: table<K, V>", " b"}));
  EXPECT_EQ(find_matching_close("(a(b))c"), 5u);
  // The result is the offset of the closing bracket. Here the "]" at offset 2 stands inside quotes
  // and is passed over, which leaves the one at 4; an opening bracket without a partner gives no
  // value.
  EXPECT_EQ(find_matching_close("[\"]\"]"), 4u);
  EXPECT_FALSE(find_matching_close("(a").has_value());
}

TEST(AnnotationTypeParse, FunSignature) {
  TypeParseState state;
  auto sig = parse_fun_signature("fun(a: T, b?: U): R extra", state);
  ASSERT_TRUE(sig);
  ASSERT_EQ(sig->params.size(), 2u);
  // The "?" is taken off the name and kept as the optional flag.
  EXPECT_EQ(sig->params[1].name, "b");
  EXPECT_TRUE(sig->params[1].optional);
  ASSERT_EQ(sig->returns.size(), 1u);
  EXPECT_FALSE(sig->is_return_only);
  // Text after ")" that does not begin with ":" is ignored.
  auto bare = parse_fun_signature("fun(a) junk", state);
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->returns.empty());
  // A signature needs the word fun, an opening parenthesis and its matching close. Each of these
  // three texts lacks one of them and gives no value instead of a partial signature.
  EXPECT_FALSE(parse_fun_signature("fun", state));
  EXPECT_FALSE(parse_fun_signature("fun(a", state));
  EXPECT_FALSE(parse_fun_signature("function(a)", state));
}

}  // namespace
}  // namespace orvane::engine::annotations
