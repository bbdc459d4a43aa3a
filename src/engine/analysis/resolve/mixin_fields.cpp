// Fields assigned the result of a mixin-building call take the members of the argument
// tables: the field becomes the intersection of its type with the arguments' tables.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/resolve/closing_steps.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/mixin_records.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::resolve {

using core::TypeKind;
using core::ValueType;

namespace {

// The call still calls the function recorded for it when its field lookups ran.
bool call_keeps_recorded_function(AnalysisContext& ctx, ExprId call) {
  // Without recorded lookup data for this call, or without a function in it, there is nothing to
  // compare against and the record is skipped.
  const auto deps = ctx.resolve_state.field_lookup_deps.find(call);
  if (deps == ctx.resolve_state.field_lookup_deps.end() || !deps->second.function) return false;
  const FunctionIndex recorded = *deps->second.function;
  const auto* expr = ctx.expr(call).as<Expr::Call>();
  if (!expr) return false;
  // The callee is resolved again now, because its type may differ from the one seen when the
  // lookups ran. If it has become another function, the record's arguments no longer describe what
  // the call builds.
  const std::optional<ValueType> callee = resolve_expr(ctx, expr->callee);
  return callee && callee->is(TypeKind::Function) && callee->function_index() == recorded;
}

// Only a table type or a direct table member of a union counts, and member order decides: for nil,
// table 4 and table 7 the result is 4. An intersection gives none.
std::optional<TableIndex> first_table_id(const ValueType& type) {
  if (type.is(TypeKind::Table)) return type.table_index();
  if (!type.is(TypeKind::Union)) return std::nullopt;
  for (const ValueType& m : type.members())
    if (m.is(TypeKind::Table) && m.table_index()) return m.table_index();
  return std::nullopt;
}

// Goes from the receiver's name to its symbol, then to the version visible in the record's scope,
// then to a table. A step that finds nothing gives none, and the caller skips the record.
std::optional<TableIndex> receiver_table(AnalysisContext& ctx, const MixinFieldRecord& record) {
  const std::optional<SymbolIndex> symbol = lookup_name(ctx, SymbolNameRef::name(record.receiver_name), record.scope);
  if (!symbol) return std::nullopt;
  const std::uint64_t v = visible_version(ctx, *symbol, record.scope);
  const Symbol& owner = ctx.symbol(*symbol);
  const SymbolVersion& version = platform::checked_at(owner.versions, v, "the receiver's visible version");
  // The source expression is asked first; the version's resolved type is only the fallback when
  // that expression leads to no table.
  if (version.source)
    if (std::optional<TableIndex> table = expr_table_id(ctx, *version.source, false)) return table;
  if (!version.resolved) return std::nullopt;
  return first_table_id(*version.resolved);
}

// A global table is never written directly: its field is changed only in the overlay, and without
// an overlay entry for the table the result is null. The pointer refers into a field map, so it
// must not be kept across calls that resolve expressions.
FieldInfo* mixin_field(AnalysisContext& ctx, TableIndex table, const std::string& name) {
  if (!table.is_global()) return ctx.table_mut(table).fields.find(name);
  auto overlay = ctx.field_overlay.find(table);
  return overlay == ctx.field_overlay.end() ? nullptr : overlay->second.find(name);
}

bool is_any_constant(const AnalysisContext& ctx, ExprId expr) {
  const auto* constant = ctx.expr(expr).as<Expr::Constant>();
  return constant && constant->type.is(TypeKind::Any);
}

std::optional<ValueType> union_of_exprs(AnalysisContext& ctx, const std::vector<ExprId>& exprs) {
  std::vector<ValueType> types;
  // Expressions that do not resolve are left out, so the union may cover only part of the list;
  // none means that not one of them resolved.
  for (ExprId e : exprs)
    if (std::optional<ValueType> t = resolve_expr(ctx, e)) types.push_back(std::move(*t));
  if (types.empty()) return std::nullopt;
  return ValueType::union_of(std::move(types));
}

// The type the field has before the argument tables join it.
std::optional<ValueType> base_type(AnalysisContext& ctx, const FieldInfo& field) {
  // Only the further expressions that are not global count here; they decide below whether the
  // field's own value or these later writes give the base.
  std::vector<ExprId> local_further;
  for (ExprId e : field.other_exprs)
    if (!e.is_global()) local_further.push_back(e);
  // Both paths in this block return, so the test after it can read `field.ty` whenever local
  // expressions exist.
  if (!local_further.empty() && !field.ty) {
    // The field's own value wins unless it is a global constant typed `any`; such a value says
    // nothing, so the local expressions give the type instead.
    if (!field.value_expr.is_global() || !is_any_constant(ctx, field.value_expr))
      return resolve_expr(ctx, field.value_expr);
    return union_of_exprs(ctx, local_further);
  }
  // An assigned field typed `any` that nothing documents takes what the file writes.
  if (!local_further.empty() && field.ty->is(TypeKind::Any) && !field.description && field.inferred)
    return union_of_exprs(ctx, local_further);
  if (!field.ty) return resolve_expr(ctx, field.value_expr);
  return field.ty;
}

// Equal types are added once and the first position is kept. The caller relies on this to see from
// the list's size whether anything new arrived.
void add_member(std::vector<ValueType>& members, ValueType type) {
  if (std::none_of(members.begin(), members.end(), [&](const ValueType& m) { return m == type; }))
    members.push_back(std::move(type));
}

// An intersection is opened into its members so that joining more tables extends one flat list
// rather than nesting intersections.
std::vector<ValueType> members_of(ValueType type) {
  if (type.is(TypeKind::Intersection)) return std::move(type).into_members();
  std::vector<ValueType> one;
  one.push_back(std::move(type));
  return one;
}

}  // namespace

// The IR build records no mixin fields yet.
void apply_mixin_fields(AnalysisContext& ctx) { apply_mixin_records(ctx, {}); }

// Each record passes a chain of checks, and a failed one skips just that record. With an empty
// list nothing is touched and the function returns before any invalidation.
void apply_mixin_records(AnalysisContext& ctx, std::vector<MixinFieldRecord> records) {
  TableFieldSet touched;
  for (const MixinFieldRecord& record : records) {
    if (!call_keeps_recorded_function(ctx, record.call_expr)) continue;
    const std::optional<TableIndex> table = receiver_table(ctx, record);
    if (!table) continue;
    FieldInfo* field = mixin_field(ctx, *table, record.field_name);
    if (!field) continue;
    std::optional<ValueType> base = base_type(ctx, *field);
    if (!base) continue;
    std::vector<ValueType> members = members_of(std::move(*base));
    // Marks where the base's members end. With base table A and arguments A and B, the size goes
    // from 1 to 2 and the field becomes the intersection of A and B; with argument A alone it
    // stays 1 and the field is left as it is.
    const std::size_t start = members.size();
    // Without recorded arguments the members come from the call's own result, limited to tables
    // that have an index.
    if (record.args.empty()) {
      if (std::optional<ValueType> result = resolve_expr(ctx, record.call_expr)) {
        for (ValueType& m : members_of(std::move(*result)))
          if (m.is(TypeKind::Table) && m.table_index()) add_member(members, std::move(m));
      }
    }
    for (ExprId arg : record.args) {
      // Arguments that do not resolve, or are neither a table nor an intersection, add nothing,
      // but the remaining ones still join.
      std::optional<ValueType> type = resolve_expr(ctx, arg);
      if (!type) continue;
      if (type->is(TypeKind::Table)) {
        add_member(members, std::move(*type));
      } else if (type->is(TypeKind::Intersection)) {
        for (ValueType& m : std::move(*type).into_members()) add_member(members, std::move(m));
      }
    }
    if (members.size() == start) continue;
    // Resolution may have appended to the field maps: look the field up again.
    field = mixin_field(ctx, *table, record.field_name);
    if (!field) continue;
    // A later record for the same field can read this type as its base, so the members of several
    // calls add up.
    field->ty = ValueType::intersection(std::move(members));
    touched.emplace(*table, record.field_name);
  }
  if (touched.empty()) return;
  // Readers are invalidated once, after the loop, for the whole set of changed fields.
  invalidate_field_readers(ctx, touched, {});
  ctx.resolve.mixin_typed_fields.insert(touched.begin(), touched.end());
}

}  // namespace orvane::engine::analysis::resolve
