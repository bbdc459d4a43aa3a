// Reopening tables whose element types must be derived again from their appends.
#include "engine/analysis/table_reopening.hpp"

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/table_operations.hpp"

namespace orvane::engine::analysis {

// Marks the tables behind the listed expressions in the resolve state, and clears element types
// that mix tables with other values.
void reopen_table_types(AnalysisContext& ctx, std::span<const ExprId> exprs) {
  for (ExprId expr : exprs) {
    const std::optional<TableIndex> table = expr_table_id(ctx, expr, false);
    // Store tables are skipped, so only the file's own tables are marked or changed.
    if (!table || table->is_global()) continue;
    ctx.resolve_state.dynamic_key_tables.insert(*table);
    TableInfo& info = ctx.table_mut(*table);
    // Tables without positional items keep the dynamic key mark set above, but go no further.
    if (info.item_count == 0) continue;
    ctx.resolve_state.reopened_tables.insert(*table);
    if (info.value_type && value_type_mixes_tables(*info.value_type)) {
      info.key_type.reset();
      info.value_type.reset();
    }
  }
}

}  // namespace orvane::engine::analysis
