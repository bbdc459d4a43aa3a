// Typing snippets by their syntax, and where a string literal's content begins.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/analysis/snippet_typing.hpp"
#include "engine/analysis/string_content_offset.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis {
namespace {

using core::ValueType;

// Checks how short expressions are typed from syntax alone, and where the content of a string
// literal starts. type_snippet puts `return ` before the code, parses it and gives the tree to
// snippet_return_type with a resolver that knows only `n` (number) and `s` (string). Any other
// name resolves to nothing, so the expected types show which operators fix a type without knowing
// their operands. When `asked` is given, the resolver records a name before looking it up, so
// unknown names are recorded too.
std::optional<ValueType> type_snippet(const std::string& code, std::vector<std::string>* asked = nullptr) {
  // The transparent comparator std::less<> lets find take the resolver's string_view without
  // building a std::string.
  const std::map<std::string, ValueType, std::less<>> names = {{"n", ValueType::number()},
                                                               {"s", ValueType::string()}};
  const syntax::SyntaxTree chunk = syntax::parser::parse("return " + code);
  return snippet_return_type(chunk, [&](std::string_view name) -> std::optional<ValueType> {
    if (asked) asked->emplace_back(name);
    const auto it = names.find(name);
    if (it == names.end()) return std::nullopt;
    return it->second;
  });
}

TEST(SnippetReturnType, TypesTheReturnedExpressionBySyntax) {
  const struct {
    const char* code;
    // nullopt expects no type at all. `and` follows its right operand, so `unknown and s` is
    // string but `n and unknown` has none; `or` joins the sides that are known.
    std::optional<ValueType> type;
  } cases[] = {
      {"n", ValueType::number()},
      {"unknown", std::nullopt},
      {"unknown .. unknown", ValueType::string()},
      {"n .. 1", ValueType::string()},
      {"unknown - 1", ValueType::number()},
      {"a % b", ValueType::number()},
      {"a ^ b", ValueType::number()},
      {"a <= b", ValueType::boolean()},
      {"a ~= b", ValueType::boolean()},
      {"-unknown", ValueType::number()},
      {"#unknown", ValueType::number()},
      {"not n", ValueType::boolean()},
      {"(s)", ValueType::string()},
      {"unknown and s", ValueType::string()},
      {"n and unknown", std::nullopt},
      {"n or s", ValueType::union_of({ValueType::number(), ValueType::string()})},
      {"unknown or s", ValueType::string()},
      {"n or unknown", ValueType::number()},
      {"a or b", std::nullopt},
      {"true", std::nullopt},  // literal nodes get no type
      {"1", std::nullopt},
      {"\"text\"", std::nullopt},
      {"f(n)", std::nullopt},
      {"n.field", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(type_snippet(c.code), c.type) << c.code;
}

TEST(SnippetReturnType, AsksTheResolverForEachNameItMeets) {
  std::vector<std::string> asked;
  EXPECT_EQ(type_snippet("x or s", &asked), ValueType::string());
  // The vectors compare in order: the left operand is asked first, and `x` is listed although it
  // resolves to nothing.
  EXPECT_EQ(asked, (std::vector<std::string>{"x", "s"}));
}

TEST(SnippetReturnType, DeepNestingDoesNotExhaustTheStack) {
  std::string code(20000, '(');
  code += "n";
  code += std::string(20000, ')');
  // The parser may stop short of the innermost name; the typing must just finish.
  (void)type_snippet(code);
}

TEST(StringContentOffset, SkipsTheOpeningDelimiterOfStringsOnly) {
  const std::string source = "x = [==[a]==] .. 'b' .. \"c\" .. [[d]]";
  const syntax::SyntaxTree tree = syntax::parser::parse(source);
  const struct {
    std::string_view at;
    syntax::TextSize skip;
  } cases[] = {{"[==[", 4}, {"'b'", 1}, {"\"c\"", 1}, {"[[d", 2}, {"x =", 0}, {".. '", 0}};
  for (const auto& c : cases) {
    // `[==[` is found at offset 4, so the expected result is 8, the offset of `a`.
    const auto offset = static_cast<syntax::TextSize>(source.find(c.at));
    EXPECT_EQ(string_content_offset(tree, offset), offset + c.skip) << c.at;
  }
  // Between two tokens the right one counts: the end of `=` is the start of the space.
  const auto before_quote = static_cast<syntax::TextSize>(source.find("'b'"));
  EXPECT_EQ(string_content_offset(tree, before_quote), before_quote + 1);
}

}  // namespace
}  // namespace orvane::engine::analysis
