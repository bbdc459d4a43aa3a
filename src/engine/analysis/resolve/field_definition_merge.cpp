// One field definition merged into its target: a file-local table's own fields, or
// the file's overlay of a shared table (the store is never written).
#include <string>
#include <utility>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/resolve/field_definitions.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/origin_calls.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "engine/analysis/table_predicates.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

using core::TypeKind;
using core::ValueType;

// A later definition adds its value; it fills in type, doc and annotation only while
// the field has no type.
void merge_into_existing(FieldInfo& field, const PendingRootField& def) {
  // The first definition stays in value_expr, and later values only join other_exprs.
  field.other_exprs.push_back(def.value);
  // Tested once, before the type is set, so the definition that brings the type also brings its
  // text and annotation. While the field is untyped, the latest text wins but the first annotation
  // stays. Once it is typed, later definitions change neither.
  if (!field.ty) {
    if (def.declared_type) field.ty = def.declared_type;
    if (def.annotation_text) field.description = def.annotation_text;
    if (!field.annotation) field.annotation = def.annotation;
  }
  // Goes one way: no later definition sets optional back to false.
  if (def.non_nil) field.optional = true;
}

// Null both when the file has no overlay for the table and when the overlay lacks the name; the
// store's own field is not consulted.
FieldInfo* overlay_field_mut(AnalysisContext& ctx, TableIndex table, std::string_view name) {
  auto it = ctx.field_overlay.find(table);
  return it == ctx.field_overlay.end() ? nullptr : it->second.find(name);
}

void append_site(AnalysisContext& ctx, const PendingRootField& def, SymbolIndex receiver, TableIndex target) {
  FieldDefSite site;
  site.symbol = receiver;
  site.receiver_name = def.root;
  site.field_name = def.field;
  site.table = target;
  site.value_expr = def.value;
  site.scope = def.scope;
  site.positions = {def.statement_index, def.target_start, def.target_end, def.value_start, def.value_end};
  // Must be asked before the merge writes the field, or a first definition would find itself and
  // count as already defined.
  site.already_defined = has_field_in_hierarchy(ctx, target, def.field);
  ctx.resolve.field_def_sites.push_back(std::move(site));
}

// The store's own definition stays the field's definition: its value is another file's
// (listed as deferred), or an anonymous store table the new value does not replace.
bool keeps_shared_definition(const AnalysisContext& ctx, const FieldInfo& stored, ExprId value) {
  // A stored field with a type or a description, or whose value is not a store expression, never
  // qualifies.
  if (stored.ty || stored.description || !stored.value_expr.is_global()) return false;
  if (ctx.store().deferred_value_exprs.contains(stored.value_expr)) return true;
  // An anonymous store table stays the definition against a value such as a call or a number, but
  // gives way when the new value is itself a table expression.
  return shared_expr_is_anonymous_table(ctx, stored.value_expr) && !expr_table_id(ctx, value, false);
}

// Leaves value_expr, other_exprs and visibility alone; in the overlay these belong to the file's
// own definition.
void copy_typing(FieldInfo& field, const FieldInfo& stored) {
  field.ty = stored.ty;
  field.description = stored.description;
  field.annotation = stored.annotation;
  field.optional = stored.optional;
  field.weak = stored.weak;
}

// A new overlay field for the value, typed from the store's field where it tells more than `any`.
FieldInfo overlay_field_from_store(const AnalysisContext& ctx, const PendingRootField& def, const FieldInfo* stored) {
  FieldInfo field;
  field.value_expr = def.value;
  field.visibility = definition_visibility(ctx, def);
  // Without a stored field, or with one typed `any`, nothing is copied, so the type is left to the
  // file's own value.
  if (!stored || (stored->ty && stored->ty->is(TypeKind::Any))) return field;
  if (!stored->ty) {
    field.description = stored->description;
    field.annotation = stored->annotation;
    field.optional = stored->optional;
    field.weak = stored->weak;
    return field;
  }
  // A weak stored field holding an unnamed table yields to a table assigned outside functions: the
  // new field stays untyped and the file's table decides. Inside a function, or when the stored
  // table is named, the stored typing is copied.
  if (stored->ty->is(TypeKind::Table) && !def.in_function && stored->weak) {
    const std::optional<TableIndex> held = stored->ty->table_index();
    const bool named = held && ctx.table(*held).name;
    if (!named && expr_table_id(ctx, def.value, false)) return field;
  }
  copy_typing(field, *stored);
  return field;
}

// The store table the stored field holds: its type's table, or an untyped constant's.
std::optional<TableIndex> stored_field_table(const AnalysisContext& ctx, const FieldInfo& stored) {
  // A typed field is decided by its type alone: if that is not a table, the constant behind its
  // value is not tried.
  if (stored.ty) return stored.ty->is(TypeKind::Table) ? stored.ty->table_index() : std::nullopt;
  if (const auto* constant = ctx.expr(stored.value_expr).as<Expr::Constant>())
    if (constant->type.is(TypeKind::Table)) return constant->type.table_index();
  return std::nullopt;
}

// A file table assigned into an unnamed store table's field looks up that table's fields.
void link_to_stored_table(AnalysisContext& ctx, const PendingRootField& def, TableIndex target) {
  const FieldInfo* stored = ctx.table(target).fields.find(def.field);
  if (!stored) return;
  const std::optional<TableIndex> held = stored_field_table(ctx, *stored);
  if (!held || !held->is_global() || ctx.table(*held).name) return;
  const std::optional<TableIndex> local = expr_table_id(ctx, def.value, false);
  if (!local || local->is_global()) return;
  // The first link of a local table stays, even if the same table is later assigned into another
  // store field.
  ctx.resolve.table_parent_links.try_emplace(*local, *held);
}

// The order of the cases matters. An overlay field from an earlier definition is extended first;
// then a declared type wins over the store; then the store's definition may be kept; only after
// that is a new overlay field built around the value.
void merge_into_shared(AnalysisContext& ctx, const PendingRootField& def, TableIndex target) {
  if (FieldInfo* existing = overlay_field_mut(ctx, target, def.field)) {
    merge_into_existing(*existing, def);
    return;
  }
  if (def.declared_type) {
    set_overlay_field(ctx, target, def.field, field_from_definition(ctx, def));
    return;
  }
  const FieldInfo* stored = ctx.table(target).fields.find(def.field);
  if (stored && keeps_shared_definition(ctx, *stored, def.value)) {
    FieldInfo copy = *stored;
    copy.other_exprs.push_back(def.value);
    // Both are taken before the copy is moved into the overlay, because the seeding after it needs
    // them. `further` already includes the new value.
    const ExprId definition = copy.value_expr;
    const std::vector<ExprId> further = copy.other_exprs;
    set_overlay_field(ctx, target, def.field, std::move(copy));
    seed_shared_value(ctx, definition, further);
    return;
  }
  set_overlay_field(ctx, target, def.field, overlay_field_from_store(ctx, def, stored));
  // Needs the overlay field written just above: the seed finds it by name and changes its type
  // only if it holds this very value. Function literals are not seeded.
  if (!def.function_literal) seed_shared_field_type(ctx, target, def.field, def.value);
  if (!def.in_function) link_to_stored_table(ctx, def, target);
}

}  // namespace

std::uint8_t definition_visibility(const AnalysisContext& ctx, const PendingRootField& def) {
  // The test for an empty name guards front(). With the option on, `_hp` on `self` is protected,
  // while `_hp` on another receiver and `hp` on `self` are public.
  const bool underscore = !def.field.empty() && def.field.front() == '_';
  return def.root == "self" && underscore && ctx.implicit_protected_prefix ? VISIBILITY_PROTECTED
                                                                            : VISIBILITY_PUBLIC;
}

FieldInfo field_from_definition(const AnalysisContext& ctx, const PendingRootField& def) {
  FieldInfo field;
  field.value_expr = def.value;
  field.description = def.annotation_text;
  field.annotation = def.annotation;
  field.ty = def.declared_type;
  field.optional = def.non_nil;
  field.visibility = definition_visibility(ctx, def);
  return field;
}

// A site is recorded for every definition, including those that only add a further value to an
// existing field.
void merge_field_definition(AnalysisContext& ctx, const PendingRootField& def, SymbolIndex receiver,
                            TableIndex target) {
  append_site(ctx, def, receiver, target);
  if (target.is_global()) {
    merge_into_shared(ctx, def, target);
    return;
  }
  FieldMap& fields = ctx.table_mut(target).fields;
  if (FieldInfo* existing = fields.find(def.field)) {
    merge_into_existing(*existing, def);
    return;
  }
  fields.insert_or_assign(def.field, field_from_definition(ctx, def));
}

}  // namespace orvane::engine::analysis::resolve
