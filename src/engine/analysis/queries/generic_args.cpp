// The generic argument types recorded for the value of an expression.
#include "engine/analysis/queries/generic_args.hpp"

#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using TypeList = std::vector<core::ValueType>;

// Null means nothing was recorded. A recorded but empty list is still returned and ends the
// search. The pointer refers into the map, so it holds only while that entry stays in place.
const TypeList* listed(const IdMap<ExprId, TypeList>& map, ExprId expr) {
  const auto it = map.find(expr);
  return it == map.end() ? nullptr : &it->second;
}

const TypeList* field_args(const AnalysisData& data, ExprId access, const Expr::FieldAccess& read) {
  // A list recorded for this very access comes before anything found through the receiver's table,
  // which other reads of the same field share.
  if (const TypeList* bound = listed(data.calls.bound_field_self_type_args, access)) return bound;
  const std::optional<core::ValueType> receiver =
      expr_display_type(data, ResolvedTypeView(data.expr_type_memo), read.receiver);
  // The remaining lookups need a table index, so a receiver of unknown type or any non-table type
  // ends here.
  if (!receiver || !receiver->is(core::TypeKind::Table) || !receiver->table_index()) return nullptr;
  const TableIndex table = *receiver->table_index();
  if (const auto by_table = data.calls.field_self_type_args.find(table);
      by_table != data.calls.field_self_type_args.end())
    if (const auto it = by_table->second.find(read.name); it != by_table->second.end()) return &it->second;
  const FieldInfo* field = data.table(table).fields.find(read.name);
  if (!field) return nullptr;
  // The field's main value expression is asked first, then the others in order. The first list
  // found is used; lists are not merged.
  if (const TypeList* own = listed(data.call_candidate_types, field->value_expr)) return own;
  for (const ExprId other : field->other_exprs)
    if (const TypeList* found = listed(data.call_candidate_types, other)) return found;
  return nullptr;
}

}  // namespace

std::optional<TypeList> generic_args_of_expr(const AnalysisData& data, ExprId expr) {
  // Views are followed in a loop rather than by recursion; a chain longer than the
  // expression lists can only be a cycle.
  const std::uint64_t limit = data.exprs.size() + (data.shared ? data.shared->exprs.len() : 0) + 1;
  ExprId current = expr;
  for (std::uint64_t step = 0; step <= limit; ++step) {
    // Tested at every step, so a view with its own list wins over the expression it wraps. For a
    // non-nil view of a call, a view without a list makes the call current, and the call's list is
    // returned on the next pass.
    if (const TypeList* list = listed(data.call_candidate_types, current)) return *list;
    const Expr& e = data.expr(current);
    const TypeList* found = nullptr;
    if (const auto* ref = e.as<Expr::SymbolRef>()) {
      found = version_type_list(data, ref->symbol, ref->version, data.call_candidate_types);
    } else if (const auto* same = e.as<Expr::SameAs>()) {
      current = same->inner;
      continue;
    } else if (const auto* non_nil = e.as<Expr::NonNilView>()) {
      current = non_nil->inner;
      continue;
    } else if (const auto* truthy = e.as<Expr::TruthyView>()) {
      current = truthy->inner;
      continue;
    } else if (const auto* narrow = e.as<Expr::ClassNarrow>()) {
      current = narrow->inner;
      continue;
    } else if (const auto* read = e.as<Expr::FieldAccess>()) {
      found = field_args(data, current, *read);
    }
    // Only views go round the loop again. A symbol or field read gets one try, and any other
    // expression ends with no list.
    if (found) return *found;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::queries
