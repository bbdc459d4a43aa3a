// The set-up's records as the table step and the closing phase read them.
#include <algorithm>
#include <string>

#include "engine/analysis/resolve/class_field_values.hpp"
#include "engine/analysis/resolve/table_write_sources.hpp"

namespace orvane::engine::analysis::resolve {

// None when the set-up recorded nothing for this expression.
std::optional<TableIndex> class_field_value_table(const AnalysisContext& ctx, ExprId value) {
  const auto& map = ctx.resolve_state.class_field_value_exprs;
  const auto it = map.find(value);
  if (it == map.end()) return std::nullopt;
  return it->second.table;
}

bool field_value_has_substitute(const AnalysisContext& ctx, ExprId value) {
  return ctx.resolve_state.field_value_substitutes.contains(value);
}

// The stored key owns its string, so the view is copied for the lookup. It answers true only after
// `note_field_typed_by_writers` has recorded the same table and name.
bool field_typed_by_writers(const AnalysisContext& ctx, TableIndex table, std::string_view name) {
  return ctx.resolve_state.deferred_typed_fields.contains({table, std::string(name)});
}

// Noting the same field again changes nothing.
void note_field_typed_by_writers(AnalysisContext& ctx, TableIndex table, std::string_view name) {
  ctx.resolve_state.deferred_typed_fields.emplace(table, std::string(name));
}

bool is_reopened_table(const AnalysisContext& ctx, TableIndex table) {
  return ctx.resolve_state.reopened_tables.contains(table);
}

// Collects the keys of the recorded stores.
std::vector<TableIndex> tables_stored_into_by_calls(const AnalysisContext& ctx) {
  std::vector<TableIndex> out;
  out.reserve(ctx.resolve_state.stores_into_calls.size());
  for (const auto& entry : ctx.resolve_state.stores_into_calls) out.push_back(entry.first);
  // Sorted so that the result does not depend on the iteration order of the container.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace orvane::engine::analysis::resolve
