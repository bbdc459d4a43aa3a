// Small predicates and folds: path access order, smallest matching name, unnamed local tables.
#include "engine/analysis/resolve/small_predicates.hpp"

#include <algorithm>

#include "engine/analysis/resolve/resolve_expr.hpp"

namespace orvane::engine::analysis::resolve {

// Records that differ in none of the compared parts give false both ways, as a sort comparator
// needs. With equal keys, a kind 1 record precedes a kind 2 record whatever their names are,
// because names count only between records of the same named kind.
bool path_access_less(const PathAccess& a, const PathAccess& b) {
  if (a.key != b.key) return a.key < b.key;
  const bool named_alike = a.kind == b.kind && (a.kind == 1 || a.kind == 2);
  if (named_alike) {
    if (a.name != b.name) return a.name < b.name;
  } else if (a.kind != b.kind) {
    return a.kind < b.kind;
  }
  // Byte-wise, a proper prefix first, then the shorter list.
  return std::lexicographical_compare(a.segments.begin(), a.segments.end(), b.segments.begin(), b.segments.end());
}

std::string smallest_matching_name(std::string best, std::string_view candidate_name,
                                   const core::ValueType& candidate_type, const core::ValueType& target) {
  // The test is strict, so a tie keeps the current best, and an empty best is never replaced.
  if (candidate_type.eq(target) && candidate_name < std::string_view(best)) return std::string(candidate_name);
  return best;
}

UnnamedLocalTable expr_is_unnamed_local_table(AnalysisContext& ctx, ExprId expr) {
  // Shared expressions are turned away before the resolver runs.
  if (expr.is_global()) return {};
  const std::optional<core::ValueType> type = resolve_expr(ctx, expr);
  if (!type || !type->is(core::TypeKind::Table)) return {};
  const std::optional<TableIndex> table = type->table_index();
  if (!table || table->is_global()) return {};
  // A local table with a class name gives (false, table), which a caller can tell from (false,
  // none).
  return {!ctx.table(*table).name.has_value(), table};
}

bool is_nil_constant(const AnalysisData& data, ExprId expr) {
  // Only the expression's own form counts: nothing is resolved, so another expression whose type
  // is nil gives false.
  const auto* constant = data.expr(expr).as<Expr::Constant>();
  return constant && constant->type.is(core::TypeKind::Nil);
}

}  // namespace orvane::engine::analysis::resolve
