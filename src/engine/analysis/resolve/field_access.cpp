// Field reads by name: the member type of the receiver, generic instantiation,
// priming of generic arguments and the secret rule.
#include "engine/analysis/resolve/field_access.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/rules.hpp"
#include "engine/analysis/type_variables.hpp"

namespace orvane::engine::analysis::resolve {

using core::TypeKind;
using core::ValueType;

namespace {

// True only for a table type whose table has a name; a union that contains such a table does not
// count.
bool is_class_table(const AnalysisContext& ctx, const ValueType& type) {
  if (!type.is(TypeKind::Table)) return false;
  const std::optional<TableIndex> id = type.table_index();
  return id && ctx.table(*id).name.has_value();
}

// The access's record of the tables its lookup went through, replaced on every
// lookup so re-resolving never keeps stale tables.
void record_lookup_tables(AnalysisContext& ctx, ExprId access, std::vector<TableIndex> searched) {
  auto& deps = ctx.resolve_state.field_lookup_deps;
  std::sort(searched.begin(), searched.end());
  searched.erase(std::unique(searched.begin(), searched.end()), searched.end());
  // An empty search never creates an entry. An existing one loses its tables but survives while
  // its function part is set, because that dependency is recorded separately.
  if (searched.empty()) {
    auto it = deps.find(access);
    if (it == deps.end()) return;
    it->second.tables.clear();
    if (!it->second.function) deps.erase(it);
    return;
  }
  deps[access].tables = std::move(searched);
}

}  // namespace

ValueType instantiate_field_read(AnalysisContext& ctx, ExprId access, ExprId receiver,
                                 std::span<const TableIndex> receiver_tables, std::string_view name,
                                 ValueType field) {
  // Bindings come from one table only, so a receiver with two or more distinct tables keeps the
  // field type as declared.
  if (!is_class_table(ctx, field) && receiver_tables.size() == 1) {
    const ResolveHooks& hooks = hooks_of(ctx);
    const BindingMap bindings = hooks.field_generic_bindings(ctx, receiver, receiver_tables.front(), name);
    IdSet<TableIndex> visited;
    if (!bindings.empty() && type_has_free_type_variable(ctx, field, visited, {})) {
      ValueType instantiated = hooks.substitute_type_vars(ctx, field, bindings);
      // A substitution that changes nothing falls through to the erase below, so an override
      // exists only where the type really differs.
      if (!instantiated.eq(field)) {
        ctx.resolve.field_access_overrides.insert_or_assign(access, instantiated);
        return instantiated;
      }
    }
  }
  // Re-resolving may take this path after an earlier pass stored an override; left in place, it
  // would contradict the type returned here.
  ctx.resolve.field_access_overrides.erase(access);
  return field;
}

ValueType field_read_secret_rule(AnalysisContext& ctx, ExprId receiver, std::optional<TextSize> position,
                                 ValueType field) {
  // The cheap tests come first, so the receiver is resolved only for a field that contains a
  // secret, at a known position, in a file with secret ranges.
  if (!position || ctx.narrowing.secret_ranges.empty() || !field.contains_secret()) return field;
  const std::optional<ValueType> receiver_type = resolve_expr(ctx, receiver);
  if (receiver_type && hooks_of(ctx).receiver_secret_cleared(ctx, *receiver_type, receiver, *position)) {
    return field.without_secret();
  }
  return field;
}

// Works only through the side effect of its last call and returns nothing; each early return means
// there are no generic arguments to collect.
void prime_field_generic_arguments(AnalysisContext& ctx, ExprId access, ExprId receiver, std::string_view name,
                                   const ValueType& field_type) {
  const ValueType* inner = &field_type;
  // Looks through an optional type: a union of Nil and a table gives the table, in either order. A
  // union of three members stays a union and ends at the table test below.
  if (field_type.is(TypeKind::Union) && field_type.members().size() == 2) {
    const ValueType& a = field_type.members()[0];
    const ValueType& b = field_type.members()[1];
    if (a.is(TypeKind::Nil) && b.is(TypeKind::Nil)) return;
    if (a.is(TypeKind::Nil)) inner = &b;
    if (b.is(TypeKind::Nil)) inner = &a;
  }
  if (!inner->is(TypeKind::Table)) return;
  const std::optional<TableIndex> field_table = inner->table_index();
  if (!field_table || ctx.table(*field_table).generic_params.empty()) return;

  const std::optional<ValueType> receiver_type = resolve_expr(ctx, receiver);
  if (!receiver_type || !receiver_type->is(TypeKind::Table)) return;
  const std::optional<TableIndex> receiver_table = receiver_type->table_index();
  if (!receiver_table) return;
  const FieldInfo* own = find_own_field(ctx, *receiver_table, name);
  // The field must sit on the receiver's own table and carry an annotation; an inherited field is
  // not primed.
  if (!own || !own->annotation) return;
  // Only the per-expression memo of call resolution is wanted.
  (void)hooks_of(ctx).collect_self_type_args(ctx, access);
}

std::optional<ValueType> resolve_field_access(AnalysisContext& ctx, ExprId id, const Expr::FieldAccess& expr) {
  const std::optional<ValueType> receiver_type = resolve_expr(ctx, expr.receiver);
  if (!receiver_type) return std::nullopt;
  std::vector<TableIndex> searched;
  std::optional<ValueType> field = member_type_of_type(ctx, *receiver_type, expr.name, &searched);
  // Recorded before the test for a missing field, so a read that finds nothing still depends on
  // the tables it searched.
  record_lookup_tables(ctx, id, std::move(searched));
  if (!field) return std::nullopt;

  std::vector<TableIndex> receiver_tables;
  // A class-typed field is never instantiated: spare the table ids.
  if (!is_class_table(ctx, *field)) {
    // A receiver behind an opaque alias is judged by the type inside it, one level deep.
    const ValueType& behind_alias =
        receiver_type->is(TypeKind::OpaqueAlias) ? receiver_type->inner() : *receiver_type;
    receiver_tables = member_table_ids_of_type(ctx, behind_alias);
    // Duplicates must go because instantiation counts the tables: ids 7 and 7 become one table and
    // allow bindings, while 7 and 9 stay two and rule them out.
    std::sort(receiver_tables.begin(), receiver_tables.end());
    receiver_tables.erase(std::unique(receiver_tables.begin(), receiver_tables.end()), receiver_tables.end());
  }
  // Also called for a class-typed field, with no tables, because it clears an override left by an
  // earlier resolution.
  ValueType type =
      instantiate_field_read(ctx, id, expr.receiver, receiver_tables, expr.name, std::move(*field));

  // Runs on the instantiated type, so a type variable that was bound to a generic table is primed
  // as well.
  prime_field_generic_arguments(ctx, id, expr.receiver, expr.name, type);
  std::optional<TextSize> position;
  if (expr.name_range) position = expr.name_range->start;
  // The secret rule comes last and affects only the returned type; the override stored above keeps
  // its Secret wrappers. Without a name range there is no position and the type passes unchanged.
  return field_read_secret_rule(ctx, expr.receiver, position, std::move(type));
}

}  // namespace orvane::engine::analysis::resolve
