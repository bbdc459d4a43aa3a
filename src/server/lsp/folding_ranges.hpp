// Folding ranges of a Lua document from its syntax tree and text: code blocks, if branches,
// runs of comments and long strings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/lsp/line_table.hpp"
#include "syntax/tree.hpp"

namespace orvane::server::lsp {

struct FoldingRange {
  std::uint32_t start_line = 0;
  std::optional<std::uint32_t> start_character;
  std::uint32_t end_line = 0;
  std::optional<std::uint32_t> end_character;
  std::string kind;  // "comment" or "region"
  std::optional<std::string> collapsed_text;
  bool operator==(const FoldingRange&) const = default;
};

void to_json(nlohmann::json& j, const FoldingRange& range);

// The client's folding preferences and position encoding.
struct FoldingMode {
  bool line_folding_only = false;
  bool collapsed_text = false;
  bool utf8 = false;
};

// `tree` must be the parse of `text`.
std::vector<FoldingRange> folding_ranges(const syntax::SyntaxTree& tree, std::string_view text, FoldingMode mode);

// From the offset (limited to the text) to the end of its line without trailing white
// space, and the offset's character on its line.
std::pair<std::string, std::uint32_t> closing_text_at(std::string_view text, const LineTable& lines,
                                                      std::uint32_t offset, bool utf8);

}  // namespace orvane::server::lsp
