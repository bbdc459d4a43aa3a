// Prepare-rename and linked editing: which name under an offset a rename may change (names
// of this file only), and the occurrences of a local to edit as one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

struct RenameRange {
  TextRange range;
  std::string placeholder;
  friend bool operator==(const RenameRange&, const RenameRange&) = default;
};

// The name's range and text when it belongs to this file; none for store symbols and tables.
std::optional<RenameRange> prepare_rename_at(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                             TextSize offset);

// Every occurrence of the local (or parameter) under the offset, sorted; none for globals,
// member names and constructor keys.
std::optional<std::vector<TextRange>> linked_editing_ranges_at(const FileAnalysis& analysis,
                                                               const syntax::SyntaxTree& tree, TextSize offset);

}  // namespace orvane::engine::analysis::queries
