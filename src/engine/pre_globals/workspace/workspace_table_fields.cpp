// The fields the workspace assigns to its global tables and classes.
#include "engine/pre_globals/workspace/workspace_table_fields.hpp"

#include <string>
#include <utility>

#include "engine/pre_globals/scanned_globals.hpp"
#include "engine/pre_globals/shared/global_symbols.hpp"
#include "engine/pre_globals/shared/global_table_path.hpp"
#include "engine/pre_globals/shared/materialize_table_path.hpp"
#include "engine/pre_globals/table_fields.hpp"
#include "engine/pre_globals/table_paths.hpp"
#include "engine/pre_globals/workspace/workspace_globals.hpp"
#include "engine/pre_globals/workspace/workspace_operations.hpp"
#include "engine/pre_globals/workspace/workspace_tables.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::pre_globals::workspace {

namespace kinds = annotations::global_kind;
namespace value_kind = annotations::value_kind;
using annotations::ExternalGlobal;
using annotations::GlobalLists;
using annotations::FieldValueKindIndex;
using core::TypeKind;
using core::ValueType;

namespace {

// Having no index, such a type points at no record in builder.tables, so replacing it drops no
// fields. A table type with an index takes the stricter path through
// workspace_field_anonymous_table.
bool workspace_field_is_bare_table(const ValueType& type) {
  return type.kind() == TypeKind::Table && !type.table_index();
}

// `any` and a table without id say nothing a later assignment must keep.
bool workspace_field_is_open(const ValueType& type) {
  return type.kind() == TypeKind::Any || workspace_field_is_bare_table(type);
}

// Yields an index only for a table that exists and has no name. A named table gives none, so
// callers never merge constructor entries into it or treat it as replaceable.
std::optional<TableIndex> workspace_field_anonymous_table(const Tables& tables, const std::optional<ValueType>& type) {
  if (!type || type->kind() != TypeKind::Table || !type->table_index()) return std::nullopt;
  if (table_at(tables, *type->table_index()).name) return std::nullopt;
  return type->table_index();
}

// A visibility other than public is taken as it stands. Public counts as no explicit choice, so
// with implicit_protected_prefix on, a public `_count` becomes protected while `count` stays
// public; with the flag off both are public.
std::uint8_t workspace_field_visibility(const WorkspaceBuilder& builder, const ExternalGlobal& global,
                                        std::string_view name) {
  if (global.visibility != annotations::VISIBILITY_PUBLIC) return global.visibility;
  return builder.implicit_protected_prefix && name.starts_with("_") ? model::VISIBILITY_PROTECTED
                                                                    : model::VISIBILITY_PUBLIC;
}

// For a field that stays, only its location and definition sites are updated. Its type, value
// expression, visibility and marks are left alone.
void workspace_field_record_kept(WorkspaceBuilder& builder, TableIndex target, std::string_view name,
                                 const ExternalGlobal& global) {
  copy_field_location(builder.field_locations, target, name, global);
  merge_field_definition_sites(builder, target, name, global);
}

// An existing typed field stays, unless it holds an anonymous table and the assignment
// declares a known class.
bool workspace_field_existing_stays(const WorkspaceBuilder& builder, const ExternalGlobal& global,
                                    const model::FieldInfo& existing) {
  // A missing type counts as replaceable too. Fields assigned a plain scalar without an annotation
  // are stored that way, so a later typed assignment starts their record over.
  if (!existing.ty || workspace_field_is_open(*existing.ty)) return false;
  // Past this line the field holds an anonymous table and the assignment has a declared type. If
  // that type is the simple name `Frame` and builder.classes has `Frame`, the field is replaced;
  // an unknown name, or a type with no simple text, keeps it.
  if (!workspace_field_anonymous_table(builder.tables, existing.ty) || global.rare().types.empty()) return true;
  const std::string* declared = global.rare().types.front().simple_text();
  return !declared || !builder.classes.contains(*declared);
}

void workspace_field_keep_typed(WorkspaceBuilder& builder, const ExternalGlobal& global, const kinds::Field& field,
                                TableIndex target) {
  // The pointer is used without a null check because the caller has just found this field in the
  // same table. A new caller must guarantee the same.
  const model::FieldInfo* existing = table_at(builder.tables, target).fields.find(field.name);
  const bool annotated = !global.rare().types.empty() && global.has_type_annotation;
  // Annotation text is filled in only when the field has none and its stored annotation equals the
  // first declared type. A different annotation never relabels a field that stays.
  if (!existing->signature_text && annotated && existing->annotation == global.rare().types.front())
    table_mut(builder.tables, target).fields.find(field.name)->signature_text = global.rare().types.front().to_text();
  const auto* table_value = field.value.as<value_kind::Table>();
  // A table constructor adds its entries only when the assignment has no annotation with text. An
  // annotated one leaves the held table's fields as they are.
  if (table_value && !(annotated && !global.rare().types.front().to_text().empty())) {
    // Looked up again after the mutable access above, so the signature check below reads the
    // record's present state rather than relying on the earlier pointer.
    existing = table_at(builder.tables, target).fields.find(field.name);
    const std::optional<TableIndex> held = workspace_field_anonymous_table(builder.tables, existing->ty);
    // The entries go into the table the field already holds, so its index, and whatever refers to
    // it, stays valid. Tables with a value type and fields with annotation text are not extended.
    if (!existing->signature_text && held && !table_at(builder.tables, *held).value_type) {
      EntryTargets targets = tables_entry_targets(builder);
      merge_declared_table_entries(*held, table_value->entries, targets, builder.assigned_fields);
    }
  }
  workspace_field_record_kept(builder, target, field.name, global);
}

// The type of a new field; none skips the assignment.
std::optional<ValueType> workspace_field_new_type(WorkspaceBuilder& builder, const ExternalGlobal& global,
                                                  const kinds::Field& field, const std::string& owner_path) {
  // The declared type takes precedence over the value: a number assigned under a declared class
  // gets the class. If the declared type does not resolve, the result is empty and the caller
  // skips the assignment, whatever the value is.
  if (!global.rare().types.empty()) return tables_resolve_declared(builder, global.rare().types.front());
  switch (field.value.kind()) {
    case FieldValueKindIndex::String:
      return ValueType::string();
    case FieldValueKindIndex::Number:
      return ValueType::number();
    case FieldValueKindIndex::Boolean:
      return ValueType::boolean();
    case FieldValueKindIndex::Nil:
      return ValueType::nil();
    case FieldValueKindIndex::Function:
      return ValueType::function();
    case FieldValueKindIndex::Table: {
      // The length before the append is the new record's index: with 7 tables present, the new one
      // is number 7. It must be read first, and the record must exist before entries are written
      // into it by that index.
      const std::uint64_t index = builder.tables.len();
      builder.tables.emplace_back();
      EntryTargets targets = tables_entry_targets(builder);
      materialize_table_entries(index, field.value.as<value_kind::Table>()->entries, targets);
      const TableIndex table = TableIndex::global(index);
      // Registers the table under its owner path and name. The path walk in workspace_field_target
      // is given this same map.
      builder.field_value_tables.insert_or_assign({owner_path, field.name}, table);
      return ValueType::table(table);
    }
    // Neither value is typed in this step, so without a declared type the assignment ends before
    // the target table is changed.
    case FieldValueKindIndex::FunctionCall:
    case FieldValueKindIndex::FieldRef:
      return std::nullopt;
    case FieldValueKindIndex::Unknown:
    case FieldValueKindIndex::Injected:
      break;
  }
  // The selection of typed assignments lets no such value through without declared types.
  platform::invariant_stop("internal error: entered unreachable code");
}

// A table value replacing a field that held an anonymous table takes over that table's fields.
void workspace_field_merge_previous_table(WorkspaceBuilder& builder, TableIndex target, const kinds::Field& field,
                                          const std::string& owner_path, const ValueType& type) {
  if (type.kind() != TypeKind::Table || !type.table_index()) return;
  const TableIndex t = *type.table_index();
  const model::FieldInfo* existing = table_at(builder.tables, target).fields.find(field.name);
  if (!existing) return;
  const bool named = table_at(builder.tables, t).name.has_value();
  // A field typed as anything but a bare table ends the merge, and a named new table accepts only
  // a field with no type at all. The old table is then found through the constant in value_expr,
  // not through the type.
  if (existing->ty && !(workspace_field_is_bare_table(*existing->ty) && !named)) return;
  // Once the field is marked as assigned, a named table no longer absorbs what the field held
  // before.
  if (named && builder.assigned_fields.contains({target, field.name})) return;
  const std::optional<TableIndex> previous = constant_table(builder.exprs, existing->value_expr);
  // The second test keeps a table from being merged into itself.
  if (!previous || *previous == t) return;
  // With owner path `App` and field `db`, the merge works under the path `App.db`.
  const std::string path = owner_path + "." + field.name;
  merge_table_fields(*previous, t, path, builder.tables, builder.exprs, builder.field_value_tables, 0);
  // Functions that took the previous table as `self` must now refer to the named one that received
  // its fields.
  if (named) retarget_self_params(builder, *previous, t);
  // Overwrites any entry for this path, so lookups by path find the surviving table instead of the
  // previous one.
  builder.field_value_tables.insert_or_assign({owner_path, field.name}, t);
}

void workspace_field_assign_typed(WorkspaceBuilder& builder, const BuildContext& context, const ExternalGlobal& global,
                                  const kinds::Field& field) {
  std::optional<TablePathEnd> end = workspace_field_target(builder, context, global, field);
  if (!end) return;
  // The target is kept as an index and looked up afresh at each use, because the steps below can
  // append to builder.tables.
  const TableIndex target = end->table;
  if (const model::FieldInfo* existing = table_at(builder.tables, target).fields.find(field.name);
      existing && workspace_field_existing_stays(builder, global, *existing)) {
    workspace_field_keep_typed(builder, global, field, target);
    return;
  }
  // Comes after the check for a field that stays: a table value appends a record here, and a kept
  // field would leave that record without an owner.
  std::optional<ValueType> type = workspace_field_new_type(builder, global, field, end->path);
  if (!type) return;
  // Must run before the record is blanked below, since it reads the old value expression to find
  // the previous table.
  workspace_field_merge_previous_table(builder, target, field, end->path, *type);

  const ExprId expr = push_constant(builder.exprs, *type);
  // The constant holds only the number type, so the literal's source text is kept separately under
  // the expression id.
  if (const auto* n = field.value.as<value_kind::Number>(); n && n->text)
    builder.number_literals.insert_or_assign(expr, std::string(*n->text));
  record_field_definition_sites(builder, expr, type, global, field.name);
  const bool table_value = field.value.kind() == FieldValueKindIndex::Table;
  // Only constructors without a declared type are recorded. The entry holds the resolved dotted
  // path along with the assignment's own owner path.
  if (table_value && global.rare().types.empty())
    builder.field_value_paths.insert_or_assign(expr, FieldValuePath{end->path, field.owner_path, field.name});

  // Everything the record takes is read first, then the record is filled in its place (a
  // present field starts over from a blank one): one made aside would be moved in and destroyed.
  const std::uint8_t visibility = workspace_field_visibility(builder, global, field.name);
  model::FieldInfo& record = table_mut(builder.tables, target).fields.insert_or_assign_default(field.name);
  if (!global.rare().types.empty() && global.has_type_annotation) record.signature_text = global.rare().types.front().to_text();
  // The type is moved here because the calls above still read it. An unannotated scalar leaves
  // `ty` empty: `App.n = 5` stores a number constant in value_expr and no `ty`, which a later
  // typed assignment treats as replaceable.
  if (!global.rare().types.empty() || table_value) record.ty = std::move(type);
  record.value_expr = expr;
  record.visibility = visibility;
  record.flag_c = global.flavor_guard.bits();
  // This mark is what workspace_field_merge_previous_table checks before merging into a named
  // table, so it is set only after that call.
  builder.assigned_fields.emplace(target, field.name);
  copy_field_location(builder.field_locations, target, field.name, global);
}

void workspace_field_assign_untyped(WorkspaceBuilder& builder, const BuildContext& context,
                                    const ExternalGlobal& global, const kinds::Field& field) {
  std::optional<TablePathEnd> end = workspace_field_target(builder, context, global, field);
  if (!end) return;
  const TableIndex target = end->table;
  if (const model::FieldInfo* existing = table_at(builder.tables, target).fields.find(field.name)) {
    // Declared fields are stored by class name, so the lookup works only for a target table that
    // has a name; an anonymous table never counts as declaring the field.
    const std::optional<std::string>& owner = table_at(builder.tables, target).name;
    bool declared = false;
    if (owner) {
      auto it = builder.declared_class_fields.find(*owner);
      declared = it != builder.declared_class_fields.end() && it->second.contains(field.name);
    }
    // Only an open type on an undeclared field is overwritten. A field without `ty` is kept: after
    // `App.n = 5`, an untyped write to `App.n` adds a location and sites but leaves the number
    // constant in place.
    if (declared || !existing->ty || !workspace_field_is_open(*existing->ty)) {
      workspace_field_record_kept(builder, target, field.name, global);
      return;
    }
  }
  builder.untyped_fields.insert({target, field.name});
  // `any` goes into value_expr while `ty` stays empty. A second untyped write to the same name
  // therefore finds a field without a type and takes the kept path above.
  const ExprId expr = push_constant(builder.exprs, ValueType::any());
  const std::uint8_t visibility = workspace_field_visibility(builder, global, field.name);
  model::FieldInfo& record = table_mut(builder.tables, target).fields.insert_or_assign_default(field.name);
  record.value_expr = expr;
  record.visibility = visibility;
  record.flag_c = global.flavor_guard.bits();
  copy_field_location(builder.field_locations, target, field.name, global);
}

}  // namespace

// The table a field assignment lands on and the owner's dotted path; none skips the assignment.
std::optional<TablePathEnd> workspace_field_target(WorkspaceBuilder& builder, const BuildContext& context,
                                                   const annotations::ExternalGlobal& global,
                                                   const annotations::global_kind::Field& field) {
  // Tested before any lookup, so a write rejected by the class-global filter never reaches the
  // path walk.
  if (root_is_class_global(context, builder.class_globals, global, field.owner_path)) return std::nullopt;
  // Global tables are tried before classes, so a name present in both resolves to its global
  // table.
  std::optional<TableIndex> root = table_named(builder.global_tables, global.name);
  if (!root) root = table_named(builder.classes, global.name);
  if (!root) return std::nullopt;
  TablePathContext walk{builder.tables, builder.exprs, builder.field_value_tables, builder.field_locations,
                        builder.implicit_protected_prefix};
  return resolve_table_path(*root, global.name, field.owner_path, walk, global);
}

void assign_typed_fields(WorkspaceBuilder& builder, std::span<const ExternalGlobal* const> fields,
                         const BuildContext& context) {
  for (const ExternalGlobal* g : fields) {
    const auto* field = g->kind.as<kinds::Field>();
    // A declared type is enough: a value that carries no type still comes here when the record is
    // annotated.
    if (field && (!value_carries_no_type(field->value) || !g->rare().types.empty()))
      workspace_field_assign_typed(builder, context, *g, *field);
  }
}

void assign_untyped_fields(WorkspaceBuilder& builder, std::span<const ExternalGlobal* const> fields,
                           const BuildContext& context) {
  for (const ExternalGlobal* g : fields) {
    const auto* field = g->kind.as<kinds::Field>();
    // The exact complement of the test in assign_typed_fields, so each field record is handled by
    // one of the two functions and not by both. Change the two conditions together.
    if (field && value_carries_no_type(field->value) && g->rare().types.empty())
      workspace_field_assign_untyped(builder, context, *g, *field);
  }
}

void assign_declared_field_paths(WorkspaceBuilder& builder, const annotations::GlobalLists& globals,
                                 std::span<const ExternalGlobal* const> writes) {
  // Returns before the name set and the store view are built, neither of which is needed without
  // writes.
  if (writes.empty()) return;
  const model::StringSet call_globals = shared::collect_assignable_global_names(globals);
  const model::IdSet<SymbolIndex> no_excluded;
  const model::PreResolvedGlobals& stubs = builder.stub_store();
  const shared::GlobalStoreView view{builder.addon_table_idx,
                                     builder.tables,
                                     builder.exprs,
                                     builder.symbols,
                                     builder.global_tables,
                                     builder.field_value_tables,
                                     builder.assigned_fields,
                                     builder.table_field_marks,
                                     builder.scope0_symbols,
                                     no_excluded,
                                     builder.global_name_values,
                                     &stubs.scope0_symbols,
                                     stubs.stub_symbols_end};
  for (const ExternalGlobal* record : writes) {
    const ExternalGlobal& g = *record;
    const auto* write = g.kind.as<kinds::Member>();
    if (!write || is_stub_global(stubs, g.name)) continue;
    std::optional<TableIndex> owner =
        shared::lookup_name_id(builder.class_globals, builder.classes, builder.tables, g.name);
    // The class lookup settles only a write straight onto the root. For `App.ui.scale` the name is
    // `App`, the owner path holds `ui` and the written name is `scale`, so the owner is found by
    // walking the path instead.
    if (!owner || !write->owner_path.empty()) {
      // An untyped call result gets a table of its own the first time something is written below it.
      if (call_globals.contains(g.name) && !shared::resolve_global_table_path(view, g.name, {}))
        shared::insert_table_name(builder.global_name_values, builder.tables, g.name);
      owner = shared::resolve_global_table_path(view, g.name, write->owner_path);
      // The path does not exist yet. If its root does, the missing tables below it are created;
      // without a root the write is dropped.
      if (!owner) {
        const std::optional<TableIndex> root = shared::resolve_global_table_path(view, g.name, {});
        if (root)
          owner = shared::materialize_table_path(builder.tables, builder.exprs, builder.untyped_fields,
                                                 builder.field_value_tables, *root, g.name, write->owner_path);
      }
      if (!owner) continue;
    }
    // The name is marked untyped only when add_table_field returns true, while the location is
    // copied in either case.
    if (shared::add_table_field(builder.tables, builder.exprs, *owner, write->name, g,
                                builder.implicit_protected_prefix))
      builder.untyped_fields.insert({*owner, write->name});
    copy_field_location(builder.field_locations, *owner, write->name, g);
  }
}

}  // namespace orvane::engine::pre_globals::workspace
