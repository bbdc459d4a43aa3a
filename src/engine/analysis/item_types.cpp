// The item-type post-pass over the tables that expressions evaluate to.
#include "engine/analysis/item_types.hpp"

#include "engine/analysis/expr_queries.hpp"

namespace orvane::engine::analysis {

namespace {

bool is_table_type(const core::ValueType& t) {
  return t.is(core::TypeKind::Table) || t.is(core::TypeKind::TableShape);
}

}  // namespace

void forget_mixed_item_types_of(AnalysisContext& ctx, ExprId expr) {
  const auto table = expr_table_id(ctx, expr, false);
  if (!table || table->is_global()) return;
  // Recorded before the count test, so an empty table enters this set but not
  // `item_tables_with_items`.
  ctx.item_tables_seen.insert(*table);
  TableInfo& t = ctx.table_mut(*table);
  if (t.item_count == 0) return;
  ctx.item_tables_with_items.insert(*table);
  if (!t.value_type || !t.value_type->is(core::TypeKind::Union) || t.value_type->members().size() < 2) return;
  for (const core::ValueType& member : t.value_type->members()) {
    // One non-table member is enough: number|string loses its types just as table|string does,
    // while a union of tables alone keeps them.
    if (!is_table_type(member)) {
      t.key_type.reset();
      t.value_type.reset();
      // The reset destroyed the union whose members this loop walks, so the loop must not go on.
      return;
    }
  }
}

void forget_mixed_item_types(AnalysisContext& ctx, std::vector<ExprId> exprs) {
  for (ExprId expr : exprs) forget_mixed_item_types_of(ctx, expr);
}

}  // namespace orvane::engine::analysis
