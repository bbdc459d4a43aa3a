// The path accesses of one analysed file: every read or write of a global or of a field other
// files can reach, with its access path (or why it has none) and the type text the file sees,
// in the comparison form, for the cross-file type report.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/access_paths/table_path_steps.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

struct PathAccess {
  PathOutcome outcome;
  std::string type_text;  // comparison form, or "?", "any", "<none>"
  TextSize offset = 0;    // start of the accessed name
  bool is_write = false;
  friend bool operator==(const PathAccess&, const PathAccess&) = default;
};

// The type other files give a shared global (the deferred cross-file lookup, which lives
// above the queries); empty: no such type is known.
using DeferredGlobalType = std::function<std::optional<core::ValueType>(const AnalysisData&, SymbolIndex)>;

// Ordered by offset, equal offsets in the order made. `store_map` is the store's table-path
// map (`store_table_paths`); `tree` the tree the analysis was built from.
std::vector<PathAccess> path_accesses_report(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                             const TablePathMap& store_map,
                                             const DeferredGlobalType& deferred_global_type = {});

}  // namespace orvane::engine::analysis::queries
