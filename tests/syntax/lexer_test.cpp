// Token extents, kinds and statuses of the lexer.
#include "syntax/lexer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::syntax {
namespace {

using K = SyntaxKind;
using S = LexStatus;

// Lexes short texts to their end and compares every token's text, kind and status with a list
// written by hand. Both the lexed and the expected list are turned into one string before the
// comparison, so a failure shows the two token sequences side by side. Blanks, line breaks and
// comments are expected as tokens of their own, not dropped. The fixed tables cover single shapes
// and keywords; the last test builds its texts in loops to move the same shapes across many
// offsets and lengths.
struct Tok {
  std::string text;
  K kind;
  // The default lets a table row name a status only when the token has a problem.
  S status = S::Complete;
  bool operator==(const Tok&) const = default;
};

// Drains one lexer until it reports the end of input. That last token is left out of the list,
// while tokens with a problem status stay in and lexing goes on after them.
std::vector<Tok> lex(std::string_view text) {
  Lexer lexer(text);
  std::vector<Tok> out;
  for (;;) {
    LexToken t = lexer.next_token();
    if (t.status == S::EndOfInput) break;
    out.push_back({std::string(text.substr(t.start, t.end - t.start)), t.kind, t.status});
  }
  return out;
}

// The status is printed as its number. A complete name `a` starts as `[a|`, then its kind name,
// then the number.
std::string show(const std::vector<Tok>& toks) {
  std::string s;
  for (const Tok& t : toks) {
    s += "[" + t.text + "|" + std::string(kind_name(t.kind)) + "|" + std::to_string(int(t.status)) + "]";
  }
  return s;
}

TEST(Lexer, EmptyTextEndsAtOnce) {
  Lexer lexer("");
  EXPECT_EQ(lexer.next_token().status, S::EndOfInput);
  // Asking again after the end must give the same answer, so a caller may read past it.
  EXPECT_EQ(lexer.next_token().status, S::EndOfInput);
}

TEST(Lexer, TokenTable) {
  struct Case {
    std::string text;
    std::vector<Tok> expected;
  };
  const Case cases[] = {
      {"a.b", {{"a", K::Name}, {".", K::Dot}, {"b", K::Name}}},
      {"a..b", {{"a", K::Name}, {"..", K::DoubleDot}, {"b", K::Name}}},
      {"...", {{"...", K::TripleDot}}},
      {".5", {{".5", K::Number}}},
      {"0x1F", {{"0x1F", K::Number}}},
      {"0xffe5", {{"0xffe5", K::Number}}},
      {"3.25e-3", {{"3.25e-3", K::Number}}},
      // Accepted by Lua 5.1.
      {"0X1F", {{"0X1F", K::Number}}},
      {"1.", {{"1.", K::Number}}},
      {"1.e5", {{"1.e5", K::Number}}},
      {"0xe+1", {{"0xe", K::Number}, {"+", K::Plus}, {"1", K::Number}}},
      // Malformed, with Lua 5.1's extent.
      {"1e", {{"1e", K::Number, S::MalformedNumber}}},
      {"1e+", {{"1e+", K::Number, S::MalformedNumber}}},
      {"3x", {{"3x", K::Number, S::MalformedNumber}}},
      {"0x1G", {{"0x1G", K::Number, S::MalformedNumber}}},
      {"0x", {{"0x", K::Number, S::MalformedNumber}}},
      {"1..2", {{"1..2", K::Number, S::MalformedNumber}}},
      {"1_000", {{"1_000", K::Number, S::MalformedNumber}}},
      {"0x1.5", {{"0x1", K::Number}, {".5", K::Number}}},
      {R"("a\"b")", {{R"("a\"b")", K::String}}},
      {R"("a\\")", {{R"("a\\")", K::String}}},
      {"\"abc\nx", {{"\"abc", K::String, S::UnterminatedString}, {"\n", K::Newline}, {"x", K::Name}}},
      {"'a\\\r\nb'", {{"'a\\\r\nb'", K::String}}},
      {"'a\\\n\rb'", {{"'a\\\n\rb'", K::String}}},
      {R"("\300")", {{R"("\300")", K::String, S::EscapeTooLarge}}},
      {R"("\255\0")", {{R"("\255\0")", K::String}}},
      {"[[x]]", {{"[[x]]", K::String}}},
      {"[==[x]]]==]", {{"[==[x]]]==]", K::String}}},
      {"[=[a]==]b]=]", {{"[=[a]==]b]=]", K::String}}},
      {"[=x", {{"[", K::LeftSquareBracket}, {"=", K::Assign}, {"x", K::Name}}},
      {"[[x", {{"[[x", K::String, S::UnterminatedString}}},
      {"[[a [[b]]", {{"[[a [[b]]", K::String, S::NestedLongBracket}}},
      {"--[[ c ]]", {{"--[[ c ]]", K::Comment}}},
      {"--[==[ c ]==]", {{"--[==[ c ]==]", K::Comment}}},
      {"--[ c\nx", {{"--[ c", K::Comment}, {"\n", K::Newline}, {"x", K::Name}}},
      {"--[=x", {{"--[=x", K::Comment}}},
      {"--[[ c", {{"--[[ c", K::Comment, S::UnterminatedComment}}},
      {"goto And", {{"goto", K::Name}, {" ", K::Whitespace}, {"And", K::Name}}},
      {"\r\n\n", {{"\r\n", K::Newline}, {"\n", K::Newline}}},
      {"\n\r", {{"\n", K::Newline}, {"\r", K::Newline}}},
      {" \t\f\v x", {{" \t\f\v ", K::Whitespace}, {"x", K::Name}}},
      {"~= ~", {{"~=", K::NotEqualsBoolean}, {" ", K::Whitespace}, {"~", K::Invalid}}},
      {"a$", {{"a", K::Name}, {"$", K::Invalid}}},
      {"_x9_.Y", {{"_x9_", K::Name}, {".", K::Dot}, {"Y", K::Name}}},
      {"\xEF\xBB\xBFx", {{"\xEF\xBB\xBF", K::Whitespace}, {"x", K::Name}}},
      {"x\xEF\xBB\xBF", {{"x", K::Name}, {"\xEF\xBB\xBF", K::Invalid}}},
      {"\xC3\xA9", {{"\xC3\xA9", K::Name, S::NonAscii}}},
      {"a\xC3\xA9", {{"a", K::Name}, {"\xC3\xA9", K::Name, S::NonAscii}}},
      {"\xC2\xA0", {{"\xC2\xA0", K::Whitespace, S::NonAscii}}},
      {"\xE2\x82\xAC", {{"\xE2\x82\xAC", K::Invalid}}},
      {"\xFF", {{"\xFF", K::Invalid}}},
      {"#!lua\nx", {{"#!lua", K::Comment}, {"\n", K::Newline}, {"x", K::Name}}},
      {"x#y", {{"x", K::Name}, {"#", K::Hash}, {"y", K::Name}}},
      {"elseif function", {{"elseif", K::ElseIfKeyword}, {" ", K::Whitespace}, {"function", K::FunctionKeyword}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(lex(c.text)), show(c.expected)) << "input: " << c.text;
  }
}

TEST(Lexer, KeywordTable) {
  const char* words[] = {"and", "break", "do", "else", "elseif", "end", "false", "for", "function", "if", "in",
                         "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while"};
  // The keyword kinds must be consecutive and in the order of this list: `elseif`, at index 4, has
  // to equal `AndKeyword` + 4. Inserting or reordering an enumerator among them fails here.
  int expected = static_cast<int>(K::AndKeyword);
  for (const char* w : words) EXPECT_EQ(static_cast<int>(keyword_kind(w)), expected++) << w;
  EXPECT_EQ(keyword_kind("goto"), K::Name);
  // Keywords match by exact case, so `End` is a plain name.
  EXPECT_EQ(keyword_kind("End"), K::Name);
}

TEST(Lexer, KeywordsAtTheTextEnd) {
  // Fewer than eight bytes may be readable after a word's start.
  const std::pair<std::string, K> words[] = {
      {"and", K::AndKeyword}, {"do", K::DoKeyword}, {"elseif", K::ElseIfKeyword},
      {"function", K::FunctionKeyword}, {"until", K::UntilKeyword}, {"while", K::WhileKeyword},
  };
  for (const auto& [word, kind] : words) {
    EXPECT_EQ(show(lex(word)), show({{word, kind}}));
    // Eight blanks make at least eight bytes readable from the word's start, the opposite case to
    // the bare word above; both must give the same keyword.
    EXPECT_EQ(show(lex(word + "        ")), show({{word, kind}, {"        ", K::Whitespace}}));
    EXPECT_EQ(show(lex(word + "_")), show({{word + "_", K::Name}}));
    // Without its first letter none of the words is a keyword: `and` leaves `nd`, `function`
    // leaves `unction`.
    EXPECT_EQ(show(lex(word.substr(1))), show({{word.substr(1), K::Name}}));
  }
}

// Repeats `bytes` until `n` characters are written: `cycle("aZ_09zA", 9)` gives `aZ_09zAaZ`.
// `bytes` must not be empty when `n` is above zero, as its size is the divisor.
std::string cycle(std::string_view bytes, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += bytes[i % bytes.size()];
  return s;
}

// Names, blanks, string bodies and line comments are measured a block of bytes at a time:
// each shape, at every offset and length around the block size, ends where it should,
// before another token or at the end of the text.
TEST(Lexer, RunsEndWhereTheyEndAtAnyOffset) {
  // One kind of text: `make` builds it around a run of `n` bytes, and `expected` derives its
  // tokens from the finished text. Both are plain function pointers, so the lambdas below can't
  // capture anything.
  struct Shape {
    const char* name;
    std::string (*make)(std::size_t n);
    std::vector<Tok> (*expected)(const std::string& text);
  };
  const Shape shapes[] = {
      {"name", [](std::size_t n) { return cycle("aZ_09zA", n); },
       [](const std::string& t) { return std::vector<Tok>{{t, K::Name}}; }},
      {"blank", [](std::size_t n) { return cycle(" \t\v\f", n); },
       [](const std::string& t) { return std::vector<Tok>{{t, K::Whitespace}}; }},
      {"string", [](std::size_t n) { return "\"" + cycle("a'b \t9", n) + "\""; },
       [](const std::string& t) { return std::vector<Tok>{{t, K::String}}; }},
      {"string with an escape", [](std::size_t n) { return "'" + std::string(n, 'a') + "\\'" + "'"; },
       [](const std::string& t) { return std::vector<Tok>{{t, K::String}}; }},
      {"string cut by a line break", [](std::size_t n) { return "'" + std::string(n, 'a') + "\r\n"; },
       [](const std::string& t) {
         // The string stops before the two bytes of `\r\n`, which form one newline token.
         return std::vector<Tok>{{t.substr(0, t.size() - 2), K::String, S::UnterminatedString}, {"\r\n", K::Newline}};
       }},
      {"comment", [](std::size_t n) { return "--" + std::string(n, '-') + "\r"; },
       [](const std::string& t) {
         return std::vector<Tok>{{t.substr(0, t.size() - 1), K::Comment}, {"\r", K::Newline}};
       }},
  };
  for (const Shape& shape : shapes) {
    // Each `;` is a token of one byte, so `pad` is also the offset at which the shape starts.
    // Offsets 0 to 16 are combined with lengths 1 to 39.
    for (std::size_t pad = 0; pad < 17; ++pad) {
      for (std::size_t n = 1; n < 40; ++n) {
        const std::string body = shape.make(n);
        std::vector<Tok> want(pad, Tok{";", K::Semicolon});
        for (const Tok& t : shape.expected(body)) want.push_back(t);
        const std::string text = std::string(pad, ';') + body;
        // The shape ends at the end of the text here. An assertion stops the test at the first
        // mismatch instead of repeating it for hundreds of other lengths.
        ASSERT_EQ(show(lex(text)), show(want)) << shape.name << ", " << pad << " before, length " << n;
        // `(` can't continue a name, a blank or a finished string, so the same tokens must come
        // out with just this one added.
        want.push_back(Tok{"(", K::LeftBracket});
        ASSERT_EQ(show(lex(text + "(")), show(want)) << shape.name << ", " << pad << " before, length " << n;
      }
    }
  }
}

}  // namespace
}  // namespace orvane::syntax
