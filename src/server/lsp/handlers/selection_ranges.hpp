// Selection ranges: the chain of widening ranges around each requested position.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "syntax/tree.hpp"

namespace orvane::server::lsp {

using ByteRange = std::pair<std::uint32_t, std::uint32_t>;

// The word (Unicode letters, digits, "_") at or just before `offset`, within the span.
std::optional<ByteRange> word_range_at(std::string_view text, std::uint32_t offset, std::uint32_t span_start,
                                       std::uint32_t span_end);
// Innermost first: word (in comments and strings), token, then each enclosing node.
std::vector<ByteRange> selection_chain(const syntax::SyntaxTree& tree, std::uint32_t offset);
// Word, line, whole text: for documents without a syntax tree.
std::vector<ByteRange> line_selection_chain(std::string_view text, std::uint32_t offset);
// One SelectionRange per position, nested from the outermost; 256 levels at most.
nlohmann::json selection_ranges(const syntax::SyntaxTree* tree, std::string_view text,
                                const nlohmann::json& positions, bool utf8);

}  // namespace orvane::server::lsp
