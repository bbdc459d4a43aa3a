// Append keys of a table: `#x + 1` where x may denote the table.
#include <algorithm>

#include "engine/analysis/candidate_tables.hpp"
#include "engine/analysis/expr_lookups.hpp"
#include "engine/analysis/resolve/field_types.hpp"

namespace orvane::engine::analysis::resolve {

bool is_table_append_key(const AnalysisContext& ctx, TableIndex table, ExprId key) {
  const std::optional<ExprId> operand = length_plus_one_operand(ctx, key);
  if (!operand) return false;
  const std::vector<TableIndex> tables = expr_candidate_tables(ctx, *operand);
  return std::find(tables.begin(), tables.end(), table) != tables.end();
}

}  // namespace orvane::engine::analysis::resolve
