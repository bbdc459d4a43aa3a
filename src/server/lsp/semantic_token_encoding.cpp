// Positions are carried from token to token along a line: counting each token's column from
// its line start would be quadratic on a minified one-line file.
#include "server/lsp/semantic_token_encoding.hpp"

#include "server/lsp/line_table.hpp"
#include "server/lsp/positions.hpp"
#include "server/lsp/utf8_text.hpp"

namespace orvane::server::lsp {

std::vector<std::uint32_t> encode_semantic_tokens(std::span<const engine::analysis::queries::SemanticToken> tokens,
                                                  std::string_view text, bool utf8) {
  std::vector<std::uint32_t> data;
  if (tokens.empty()) return data;
  data.reserve(tokens.size() * 5);
  const LineTable lines(text);
  std::uint32_t prev_line = 0, prev_char = 0;
  // The previous token's clamped start, its line and its character.
  bool have_previous = false;
  std::uint32_t carried_offset = 0, carried_line = 0, carried_char = 0;
  for (const engine::analysis::queries::SemanticToken& token : tokens) {
    const std::uint32_t offset = clamp_offset(text, token.start);
    std::uint32_t line = 0, character = 0;
    const std::uint32_t at_line = lines.line_col(offset).line;
    if (have_previous && at_line == carried_line && offset >= carried_offset) {
      line = at_line;
      character = carried_char + static_cast<std::uint32_t>(utf8 ? offset - carried_offset
                                                                 : utf16_length(text, carried_offset, offset));
    } else {
      const Position p = offset_to_position(text, lines, offset, utf8);
      line = p.line;
      character = p.character;
    }
    carried_offset = offset;
    carried_line = line;
    carried_char = character;
    have_previous = true;

    data.push_back(line - prev_line);
    data.push_back(line == prev_line ? character - prev_char : character);
    data.push_back(encoded_width_of_span(text, token.start, token.length, utf8));
    data.push_back(token.token_type);
    data.push_back(token.modifiers);
    prev_line = line;
    prev_char = character;
  }
  return data;
}

}  // namespace orvane::server::lsp
