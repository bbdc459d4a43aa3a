// The types of the values a table constructor gives under bracketed keys.
#include "engine/analysis/resolve/keyed_entry_types.hpp"

#include <utility>

#include "engine/analysis/resolve/resolve_expr.hpp"

namespace orvane::engine::analysis::resolve {

std::optional<std::vector<core::ValueType>> resolve_field_type_in_chain(AnalysisContext& ctx, TableIndex table,
                                                                        bool as_resolved) {
  const auto found = ctx.table_entries.find(table);
  if (found == ctx.table_entries.end() || found->second.empty()) return std::nullopt;
  // Resolving may add entries to the map: read from a copy of the list.
  const std::vector<TableEntryPair> entries = found->second;
  std::vector<core::ValueType> out;
  out.reserve(entries.size());
  for (const TableEntryPair& entry : entries) {
    std::optional<core::ValueType> type = resolve_expr(ctx, entry.value);
    if (!type) continue;
    out.push_back(as_resolved ? std::move(*type) : type->widen_literals());
  }
  return out;
}

}  // namespace orvane::engine::analysis::resolve
