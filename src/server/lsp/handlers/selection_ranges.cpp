// Selection ranges: word, token and enclosing nodes of Lua documents; word, line part and
// line of TOC documents; then the whole file.
#include "server/lsp/handlers/selection_ranges.hpp"

#include <algorithm>
#include <variant>

#include "server/lsp/positions.hpp"
#include "syntax/unicode.hpp"

namespace orvane::server::lsp {
namespace {

// UTF-8 bytes after the first of a character carry the top bits 10, so masking with 0xC0 leaves
// 0x80: 0xA9 passes, while ASCII bytes and lead bytes such as 0xC3 do not.
bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// `at` must be the start of a character, since decoding begins there; the callers step to a
// character start first.
bool is_word_char(std::string_view text, std::uint32_t at) {
  auto d = syntax::unicode::decode_utf8_at(text, at);
  return d.code_point == U'_' || syntax::unicode::is_alphabetic(d.code_point) || syntax::unicode::is_numeric(d.code_point);
}

// Steps back at least one byte, then on over continuation bytes. In "aé" (bytes 61 C3 A9) position
// 3 gives 1. `at` must be above 0, because the first decrement is unconditional and would wrap.
std::uint32_t char_start_before(std::string_view text, std::uint32_t at) {
  do {
    --at;
  } while (at > 0 && is_continuation(static_cast<unsigned char>(text[at])));
  return at;
}

}  // namespace

// Picks one word character as a seed, at the offset or else just before it, then grows it both
// ways while word characters follow. Offsets are bytes, and the end is exclusive.
std::optional<ByteRange> word_range_at(std::string_view text, std::uint32_t offset, std::uint32_t span_start,
                                       std::uint32_t span_end) {
  span_end = std::min<std::uint32_t>(span_end, static_cast<std::uint32_t>(text.size()));
  // Besides rejecting an empty span, this guarantees low <= high, which the clamp below requires.
  if (span_start >= span_end) return std::nullopt;
  // The offset may lie outside the span: `selection_token_at` can return a token that starts after
  // it. Clamping then moves the search to the nearest edge.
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
  // The last character decoded may reach past the span, so the end is cut back to it.
  return ByteRange{start, std::min(end, span_end)};
}

std::optional<syntax::SyntaxToken> selection_token_at(const syntax::SyntaxTree& tree, std::uint32_t offset) {
  const auto& tokens = tree.tokens();
  // Relies on tokens sorted by start. The search finds the first token starting after the offset,
  // so the one before it is the last that starts at or before it.
  auto it = std::upper_bound(tokens.begin(), tokens.end(), offset,
                             [](std::uint32_t o, const syntax::TokenData& t) { return o < t.start; });
  if (it == tokens.begin()) return std::nullopt;
  auto index = static_cast<std::uint32_t>((it - tokens.begin()) - 1);
  // Token ends are exclusive. With tokens 0..3 and 4..7, offset 3 is past the first and selects
  // the second; behind the last token there is nothing to move on to.
  if (offset >= tokens[index].end) {
    if (index + 1 >= tokens.size()) return std::nullopt;
    ++index;
  }
  return syntax::SyntaxToken(&tree, index);
}

std::vector<ByteRange> selection_chain(const syntax::SyntaxTree& tree, std::uint32_t offset) {
  const auto found = selection_token_at(tree, offset);
  if (!found) return {};
  const syntax::SyntaxToken token = *found;
  const auto range = token.text_range();
  std::vector<ByteRange> chain;
  if (token.kind() == syntax::SyntaxKind::Comment || token.kind() == syntax::SyntaxKind::String) {
    auto word = word_range_at(tree.source(), offset, range.start, range.end);
    // A word that fills the whole token would only repeat the token's own step.
    if (word && *word != ByteRange{range.start, range.end}) chain.push_back(*word);
  }
  chain.emplace_back(range.start, range.end);
  // Climbs until a node has no parent. Nodes without a text range add no step.
  for (std::optional<syntax::SyntaxNode> node = token.parent(); node; node = node->parent()) {
    if (auto r = node->text_range()) chain.emplace_back(r->start, r->end);
  }
  // A node often spans exactly what its only child spans. Such equal ranges are neighbours in the
  // chain, so dropping adjacent duplicates is enough.
  chain.erase(std::unique(chain.begin(), chain.end()), chain.end());
  return chain;
}

namespace {

ByteRange to_pair(syntax::TextRange r) { return {r.start, r.end}; }

// The ranges inside a TOC line that selection steps through, in the order they are tried.
std::vector<syntax::TextRange> toc_line_parts(const engine::config::TocLine& line) {
  // Stays empty for a line that is neither a header nor a file line; the chain then goes from the
  // word straight to the line.
  std::vector<syntax::TextRange> parts;
  if (const auto* header = std::get_if<engine::config::TocHeader>(&line)) {
    parts = {header->key_range, header->value_range};
  } else if (const auto* file = std::get_if<engine::config::TocFileLine>(&line)) {
    parts.reserve(file->tokens.size() + 1);
    for (const auto& token : file->tokens) parts.push_back(token.range);
    // The path comes last because the caller takes the first part that holds the offset, so a
    // bracket token wins over the path where both match.
    parts.push_back(file->path_range);
  }
  return parts;
}

}  // namespace

std::vector<ByteRange> toc_selection_chain(const engine::config::TocFile& toc, std::string_view text,
                                           std::uint32_t offset) {
  std::vector<ByteRange> chain;
  // Line ranges are in text order and never overlap, so the first line ending at or
  // after the offset is the only candidate.
  auto it = std::partition_point(toc.lines.begin(), toc.lines.end(), [&](const engine::config::TocLine& l) {
    return engine::config::line_range(l).end < offset;
  });
  // The candidate only ends late enough; it may still start after the offset, in which case no
  // line step is added.
  if (it != toc.lines.end() && engine::config::line_range(*it).contains_inclusive(offset)) {
    const ByteRange line = to_pair(engine::config::line_range(*it));
    std::optional<ByteRange> part;
    for (auto r : toc_line_parts(*it)) {
      // An empty part, such as a header without a value, could otherwise match inclusively and add
      // a step that selects nothing.
      if (!r.is_empty() && r.contains_inclusive(offset)) {
        part = to_pair(r);
        break;
      }
    }
    const ByteRange span = part ? *part : line;
    auto word = word_range_at(text, offset, span.first, span.second);
    if (word && *word != span && *word != line) chain.push_back(*word);
    if (part && *part != line) chain.push_back(*part);
    chain.push_back(line);
  }
  // Added even when no line matched, so this chain is never empty. In a one-line text the line can
  // equal it, and the next step merges the two.
  chain.emplace_back(0u, static_cast<std::uint32_t>(text.size()));
  chain.erase(std::unique(chain.begin(), chain.end()), chain.end());
  return chain;
}

nlohmann::json nest_selection_ranges(std::string_view text, const LineTable& lines, bool utf8,
                                     std::uint32_t offset, std::vector<ByteRange> ranges) {
  constexpr std::size_t MAX_LEVELS = 256;
  if (ranges.empty()) ranges.emplace_back(offset, offset);
  if (ranges.size() > MAX_LEVELS) {
    // Each range becomes one nesting level of the JSON, so the depth is capped by cutting out the
    // middle. With 300 ranges, indexes 128 to 171 go and 256 remain.
    ranges.erase(ranges.begin() + MAX_LEVELS / 2, ranges.end() - MAX_LEVELS / 2);
  }
  nlohmann::json nested;
  // Runs from the outermost range inwards, because each level must contain its finished parent.
  // For word, token, file, the file object is built first and the word object is returned, holding
  // the others through `parent`.
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
    nlohmann::json level = {{"range", offsets_to_range(text, lines, it->first, it->second, utf8)}};
    // `nested` is null only in the first round, so the outermost range gets no `parent`. Moving
    // avoids copying the whole nest at every level.
    if (!nested.is_null()) level["parent"] = std::move(nested);
    nested = std::move(level);
  }
  return nested;
}

// `text` and `lines` must belong to the source of `tree`: the chain is computed in the tree's
// offsets and converted to positions through these two.
nlohmann::json selection_range_at(const syntax::SyntaxTree& tree, std::string_view text, const LineTable& lines,
                                  std::uint32_t offset, bool utf8) {
  return nest_selection_ranges(text, lines, utf8, offset, selection_chain(tree, offset));
}

nlohmann::json toc_selection_range_at(const engine::config::TocFile& toc, std::string_view text,
                                      const LineTable& lines, std::uint32_t offset, bool utf8) {
  return nest_selection_ranges(text, lines, utf8, offset, toc_selection_chain(toc, text, offset));
}

namespace {

// `at` receives the shared line table and the byte offset of one position, and returns that
// position's nested answer.
template <typename At>
nlohmann::json ranges_for_positions(std::string_view text, const std::vector<Position>& positions, bool utf8,
                                    At&& at) {
  nlohmann::json out = nlohmann::json::array();
  const LineTable lines(text);  // one per request, however many positions
  for (const auto& p : positions) out.push_back(at(lines, position_to_offset(text, lines, p, utf8)));
  return out;
}

}  // namespace

nlohmann::json selection_ranges(const syntax::SyntaxTree& tree, std::string_view text,
                                const std::vector<Position>& positions, bool utf8) {
  return ranges_for_positions(text, positions, utf8, [&](const LineTable& lines, std::uint32_t offset) {
    return selection_range_at(tree, text, lines, offset, utf8);
  });
}

nlohmann::json toc_selection_ranges(const engine::config::TocFile& toc, std::string_view text,
                                    const std::vector<Position>& positions, bool utf8) {
  return ranges_for_positions(text, positions, utf8, [&](const LineTable& lines, std::uint32_t offset) {
    return toc_selection_range_at(toc, text, lines, offset, utf8);
  });
}

}  // namespace orvane::server::lsp
