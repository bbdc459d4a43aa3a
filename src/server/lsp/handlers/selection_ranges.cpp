// Selection ranges from the syntax tree: word, token, enclosing nodes up to the file.
#include "server/lsp/handlers/selection_ranges.hpp"

#include <algorithm>

#include "server/lsp/positions.hpp"
#include "syntax/unicode.hpp"

namespace orvane::server::lsp {
namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool is_word_char(std::string_view text, std::uint32_t at) {
  auto d = syntax::unicode::decode_utf8_at(text, at);
  return d.code_point == U'_' || syntax::unicode::is_alphabetic(d.code_point) || syntax::unicode::is_numeric(d.code_point);
}

std::uint32_t char_start_before(std::string_view text, std::uint32_t at) {
  do {
    --at;
  } while (at > 0 && is_continuation(static_cast<unsigned char>(text[at])));
  return at;
}

}  // namespace

std::optional<ByteRange> word_range_at(std::string_view text, std::uint32_t offset, std::uint32_t span_start,
                                       std::uint32_t span_end) {
  span_end = std::min<std::uint32_t>(span_end, static_cast<std::uint32_t>(text.size()));
  if (span_start >= span_end) return std::nullopt;
  std::uint32_t p = std::clamp(offset, span_start, span_end);
  while (p > span_start && p < text.size() && is_continuation(static_cast<unsigned char>(text[p]))) --p;
  std::uint32_t start, end;
  if (p < span_end && is_word_char(text, p)) {
    start = p;
    end = p + syntax::unicode::decode_utf8_at(text, p).length;
  } else if (p > span_start && is_word_char(text, char_start_before(text, p))) {
    start = char_start_before(text, p);
    end = p;
  } else {
    return std::nullopt;
  }
  while (start > span_start) {
    auto before = char_start_before(text, start);
    if (before < span_start || !is_word_char(text, before)) break;
    start = before;
  }
  while (end < span_end && is_word_char(text, end)) end += syntax::unicode::decode_utf8_at(text, end).length;
  return ByteRange{start, std::min(end, span_end)};
}

std::vector<ByteRange> selection_chain(const syntax::SyntaxTree& tree, std::uint32_t offset) {
  const auto& tokens = tree.tokens();
  auto it = std::upper_bound(tokens.begin(), tokens.end(), offset,
                             [](std::uint32_t o, const syntax::TokenData& t) { return o < t.start; });
  if (it == tokens.begin()) return {};
  auto index = static_cast<std::uint32_t>((it - tokens.begin()) - 1);
  if (offset >= tokens[index].end) {
    if (index + 1 >= tokens.size()) return {};
    ++index;
  }
  syntax::SyntaxToken token(&tree, index);
  const auto range = token.text_range();
  std::vector<ByteRange> chain;
  if (token.kind() == syntax::SyntaxKind::Comment || token.kind() == syntax::SyntaxKind::String) {
    auto word = word_range_at(tree.source(), offset, range.start, range.end);
    if (word && *word != ByteRange{range.start, range.end}) chain.push_back(*word);
  }
  chain.emplace_back(range.start, range.end);
  for (std::optional<syntax::SyntaxNode> node = token.parent(); node; node = node->parent()) {
    if (auto r = node->text_range()) chain.emplace_back(r->start, r->end);
  }
  chain.erase(std::unique(chain.begin(), chain.end()), chain.end());
  return chain;
}

std::vector<ByteRange> line_selection_chain(std::string_view text, std::uint32_t offset) {
  LineTable lines(text);
  auto line = offset_to_line_col(text, lines, offset).line;
  const std::uint32_t start = lines.line_start(line), end = lines.line_end(line);
  std::vector<ByteRange> chain;
  auto word = word_range_at(text, offset, start, end);
  if (word && *word != ByteRange{start, end}) chain.push_back(*word);
  chain.emplace_back(start, end);
  chain.emplace_back(0u, static_cast<std::uint32_t>(text.size()));
  chain.erase(std::unique(chain.begin(), chain.end()), chain.end());
  return chain;
}

nlohmann::json selection_ranges(const syntax::SyntaxTree* tree, std::string_view text,
                                const nlohmann::json& positions, bool utf8) {
  LineTable lines(text);
  nlohmann::json out = nlohmann::json::array();
  if (!positions.is_array()) return out;
  for (const auto& p : positions) {
    std::uint32_t offset = position_to_offset(text, position_from_json(p), utf8);
    auto chain = tree ? selection_chain(*tree, offset) : line_selection_chain(text, offset);
    if (chain.empty()) chain.emplace_back(offset, offset);
    if (chain.size() > 256) chain.erase(chain.begin() + 128, chain.end() - 128);
    nlohmann::json nested;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      nlohmann::json level = {{"range", offsets_to_range(text, lines, it->first, it->second, utf8)}};
      if (!nested.is_null()) level["parent"] = std::move(nested);
      nested = std::move(level);
    }
    out.push_back(std::move(nested));
  }
  return out;
}

}  // namespace orvane::server::lsp
