// The relative encoding of semantic tokens, in UTF-8 and UTF-16, and its agreement with the
// per-token position conversion on long one-line and many-line texts.
#include "server/lsp/semantic_token_encoding.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "server/lsp/positions.hpp"

namespace orvane::server::lsp {
namespace {

using engine::analysis::queries::SemanticToken;

TEST(SemanticTokenEncoding, DeltasAndLengths) {
  struct Case {
    std::string text;
    std::vector<SemanticToken> tokens;
    bool utf8;
    std::vector<std::uint32_t> data;
  };
  const std::string lines = "a\nb\nc\n    abcd  efghij\nxyz\n";
  const std::string emoji = "x = \"\xF0\x9F\x98\x80\" y\n";
  const std::vector<Case> cases = {
      {lines, {}, false, {}},
      // Line 3 character 4, then character 10 on the same line, then a later line.
      {lines, {{10, 4, 0, 0}, {16, 6, 5, 1}, {23, 3, 7, 2}}, false, {3, 4, 4, 0, 0, 0, 6, 6, 5, 1, 1, 0, 3, 7, 2}},
      // A token holding a character outside the BMP: its UTF-16 length is one more than
      // its characters; with UTF-8 positions it is its byte length. `y` follows it.
      {emoji, {{4, 6, 1, 0}, {11, 1, 1, 0}}, false, {0, 4, 4, 1, 0, 0, 5, 1, 1, 0}},
      {emoji, {{4, 6, 1, 0}, {11, 1, 1, 0}}, true, {0, 4, 6, 1, 0, 0, 7, 1, 1, 0}},
      // A span across a line end is not split; a start past the text is clamped.
      {"ab\ncd", {{1, 3, 0, 0}, {99, 2, 0, 0}}, false, {0, 1, 3, 0, 0, 1, 2, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(encode_semantic_tokens(c.tokens, c.text, c.utf8), c.data) << c.text;
}

// Decodes to absolute positions and compares with offset_to_position per token.
void expect_matches_per_token_positions(const std::string& text, const std::vector<SemanticToken>& tokens) {
  const LineTable table(text);
  for (const bool utf8 : {false, true}) {
    const std::vector<std::uint32_t> data = encode_semantic_tokens(tokens, text, utf8);
    ASSERT_EQ(data.size(), tokens.size() * 5);
    std::uint32_t line = 0, character = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      line += data[i * 5];
      character = data[i * 5] == 0 ? character + data[i * 5 + 1] : data[i * 5 + 1];
      const Position expected = offset_to_position(text, table, tokens[i].start, utf8);
      ASSERT_EQ((Position{line, character}), expected) << "token " << i << (utf8 ? " utf8" : " utf16");
      ASSERT_EQ(data[i * 5 + 2], encoded_width_of_span(text, tokens[i].start, tokens[i].length, utf8));
    }
  }
}

TEST(SemanticTokenEncoding, AgreesWithPerTokenPositions) {
  std::mt19937 random(7);
  const char* const pieces[] = {"a", "bc", " ", "\n", "\xC3\xA9", "\xF0\x9F\x98\x80", "\xE2\x82\xAC", "\xFF"};
  for (const bool one_line : {true, false}) {
    std::string text;
    while (text.size() < 20000) {
      const std::size_t pick = random() % 8;
      if (one_line && pick == 3) continue;
      text += pieces[pick];
    }
    // Sorted starts, some inside a character, some past the end.
    std::vector<SemanticToken> tokens;
    std::uint32_t at = 0;
    while (at < text.size() + 10) {
      tokens.push_back({at, static_cast<std::uint32_t>(random() % 6), 0, 0});
      at += 1 + random() % 40;
    }
    expect_matches_per_token_positions(text, tokens);
  }
}

}  // namespace
}  // namespace orvane::server::lsp
