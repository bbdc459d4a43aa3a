// Selection ranges: the chain of widening ranges around each requested position.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/config/toc_file.hpp"
#include "server/lsp/line_table.hpp"
#include "server/lsp/positions.hpp"
#include "syntax/tree.hpp"

namespace orvane::server::lsp {

using ByteRange = std::pair<std::uint32_t, std::uint32_t>;

// The word (Unicode letters, digits, "_") at or just before `offset`, within the span.
std::optional<ByteRange> word_range_at(std::string_view text, std::uint32_t offset, std::uint32_t span_start,
                                       std::uint32_t span_end);

// The token that holds the offset, or the next one when the offset is at or past the end
// of the last token that starts at or before it; none before the first token or past the last.
std::optional<syntax::SyntaxToken> selection_token_at(const syntax::SyntaxTree& tree, std::uint32_t offset);

// Innermost first: word (in comments and strings), token, then each enclosing node;
// empty when no token is at the offset.
std::vector<ByteRange> selection_chain(const syntax::SyntaxTree& tree, std::uint32_t offset);
// Innermost first: word, the part of the line (header key or value, bracket token or
// path), the line, the whole text.
std::vector<ByteRange> toc_selection_chain(const engine::config::TocFile& toc, std::string_view text,
                                           std::uint32_t offset);

// Nests the chain from its outermost range; an empty chain gives the empty range at
// `offset`, a chain past 256 keeps its innermost and outermost 128.
nlohmann::json nest_selection_ranges(std::string_view text, const LineTable& lines, bool utf8,
                                     std::uint32_t offset, std::vector<ByteRange> ranges);

nlohmann::json selection_range_at(const syntax::SyntaxTree& tree, std::string_view text, const LineTable& lines,
                                  std::uint32_t offset, bool utf8);
nlohmann::json toc_selection_range_at(const engine::config::TocFile& toc, std::string_view text,
                                      const LineTable& lines, std::uint32_t offset, bool utf8);

// One SelectionRange per position, in the order of the positions.
nlohmann::json selection_ranges(const syntax::SyntaxTree& tree, std::string_view text,
                                const std::vector<Position>& positions, bool utf8);
nlohmann::json toc_selection_ranges(const engine::config::TocFile& toc, std::string_view text,
                                    const std::vector<Position>& positions, bool utf8);

}  // namespace orvane::server::lsp
