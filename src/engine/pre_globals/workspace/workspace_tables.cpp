// The workspace's global tables and class globals, the member context both member runs share,
// and the order of the table pass's steps.
#include "engine/pre_globals/workspace/workspace_tables.hpp"

#include <utility>

#include "engine/annotations/name_paths.hpp"
#include "engine/pre_globals/annotation_types.hpp"
#include "engine/pre_globals/scanned_globals.hpp"
#include "engine/pre_globals/table_paths.hpp"
#include "engine/pre_globals/workspace/workspace_globals.hpp"
#include "engine/pre_globals/workspace/workspace_member_context.hpp"
#include "engine/pre_globals/workspace/workspace_table_fields.hpp"

namespace orvane::engine::pre_globals::workspace {

namespace kinds = annotations::global_kind;
namespace value_kind = annotations::value_kind;
using annotations::ExternalGlobal;
using annotations::GlobalLists;

namespace {

// The class the global's annotations declare it to be, when they declare one.
const std::string* tables_declared_class_name(const ExternalGlobal& global) {
  // The returned pointer refers to text inside the global's own annotation, so it must not outlive
  // the record. Null covers three cases: the type does not come from a class, there is no type, or
  // the type is not a simple name.
  if (!global.type_from_class || global.rare().types.empty()) return nullptr;
  return global.rare().types.front().simple_text();
}

// A global declared as an instance of some other class does not stand for the class itself.
bool tables_declares_other_class(const ExternalGlobal& global) {
  // A global with no declared class name gives false, so it can still stand for the class of its
  // own name.
  const std::string* name = tables_declared_class_name(global);
  return name && *name != global.name;
}

// The latest declaration wins here, unlike in tables_value_class_globals. A declaration without a
// location leaves the earlier entry in place.
void tables_replace_class_location(WorkspaceBuilder& builder, const ExternalGlobal& global) {
  if (std::optional<core::ExternalLocation> location = declaration_location(global))
    builder.class_global_locations.insert_or_assign(global.name, std::move(*location));
}

// The first declared type of a plain global wins; one that names nothing records nothing.
void tables_record_declared_type(WorkspaceBuilder& builder, const ExternalGlobal& global) {
  // The map holds only types that resolved, so a first declaration that fails to resolve does not
  // stop a later one from being recorded.
  if (global.rare().types.empty() || global.type_from_class || builder.declared_global_types.contains(global.name)) return;
  if (std::optional<core::ValueType> type = tables_resolve_declared(builder, global.rare().types.front()))
    builder.declared_global_types.emplace(global.name, std::move(*type));
}

// Runs over all value records before any table record is looked at. When a name has both, the
// value's resolved type wins even if the table comes first in scan order.
void tables_value_types(WorkspaceBuilder& builder, const TablesRecords& records) {
  for (const ExternalGlobal* g : records.values) tables_record_declared_type(builder, *g);
}

void tables_table_global(WorkspaceBuilder& builder, const ExternalGlobal& global) {
  tables_record_declared_type(builder, global);
  // A class already has its table, so the global is only marked as standing for it and no second
  // table is made.
  if (builder.classes.contains(global.name)) {
    builder.class_globals.insert(global.name);
    tables_replace_class_location(builder, global);
    return;
  }
  // A repeated table declaration leaves the first one's table and location unchanged.
  if (builder.global_tables.contains(global.name) || is_stub_global(builder.stub_store(), global.name)) return;
  const std::string* declared = tables_declared_class_name(global);
  auto cls = declared ? builder.classes.find(*declared) : builder.classes.end();
  if (cls != builder.classes.end()) {
    const TableIndex table = cls->second;
    // The global's name becomes another key for the class's table. If `Main` is declared as class
    // `Frame` and `Frame` is table 4, `Main` also maps to 4, and later lookups by either name
    // reach the same fields.
    builder.classes.emplace(global.name, table);
    builder.class_globals.insert(global.name);
  } else {
    builder.global_tables.emplace(global.name, push_empty_table(builder.tables));
  }
  tables_replace_class_location(builder, global);
}

void tables_globals_and_classes(WorkspaceBuilder& builder, const TablesRecords& records) {
  for (const ExternalGlobal* record : records.tables_and_values) {
    const ExternalGlobal& g = *record;
    if (g.kind.as<kinds::Table>()) {
      tables_table_global(builder, g);
    } else if (const auto* value = g.kind.as<kinds::Value>();
               value && value->value.as<value_kind::FunctionCall>() && builder.classes.contains(g.name)) {
      // A call result assigned to a class name marks a class global, but if `Foo` is annotated as
      // an instance of `Bar`, the assignment says nothing about class `Foo`.
      if (tables_declares_other_class(g)) continue;
      builder.class_globals.insert(g.name);
      tables_replace_class_location(builder, g);
    }
  }
}

void tables_addon_namespace(WorkspaceBuilder& builder, const GlobalLists& globals) {
  for (const ExternalGlobal& g : globals) {
    if (g.name != annotations::ADDON_NS_ROOT) continue;
    if (!builder.addon_table_idx) builder.addon_table_idx = push_empty_table(builder.tables);
    // Replaces a table that an earlier step may have given this name, so all records use the one
    // addon table. The first matching record is enough, hence the return.
    builder.global_tables.insert_or_assign(std::string(annotations::ADDON_NS_ROOT), *builder.addon_table_idx);
    return;
  }
}

// Members and fields need a table under their root: an anonymous table the global already
// holds, else a table of the global's own name, which makes the global a class.
void tables_member_roots(WorkspaceBuilder& builder, const GlobalLists& globals) {
  // Every record leaves its root with a table, and a file's members come in runs of one root:
  // a repeat of the last root is skipped without hashing it twice.
  const core::SmallString* last_root = nullptr;
  for (const ExternalGlobal& g : globals) {
    // Member writes are left out; assign_declared_field_paths finds or creates their owners later.
    if (!g.kind.as<kinds::Method>() && !g.kind.as<kinds::Field>()) continue;
    if (last_root && *last_root == g.name) continue;
    last_root = &g.name;
    if (builder.classes.contains(g.name) || builder.global_tables.contains(g.name)) continue;
    const std::optional<core::ValueType> current = declared_global_type(builder, g.name);
    const std::optional<TableIndex> held =
        current && current->kind() == core::TypeKind::Table ? current->table_index() : std::nullopt;
    // An anonymous table is shared with the global directly. A named one belongs to a class, so
    // the global gets its own table below and its members do not land on that class.
    if (held && !table_at(builder.tables, *held).name) {
      builder.global_tables.emplace(g.name, *held);
      continue;
    }
    model::TableInfo root;
    root.name = g.name;
    builder.classes.emplace(g.name, push_table(builder.tables, std::move(root)));
  }
}

// Must follow tables_member_roots: a plain value whose name became a class only because of its
// methods or fields is then found in builder.classes and marked too.
void tables_value_class_globals(WorkspaceBuilder& builder, const TablesRecords& records) {
  for (const ExternalGlobal* record : records.values) {
    const ExternalGlobal& g = *record;
    if (!builder.classes.contains(g.name)) continue;
    if (builder.class_globals.contains(g.name) || tables_declares_other_class(g)) continue;
    builder.class_globals.insert(g.name);
    // Here the first location wins.
    if (builder.class_global_locations.contains(g.name)) continue;
    if (std::optional<core::ExternalLocation> location = declaration_location(g))
      builder.class_global_locations.emplace(g.name, std::move(*location));
  }
}

// A table constructor's entries and the field records are what mark fields assigned: the set
// is sized once for them, where growing rehashed every (table, name) key at each step.
void tables_reserve_assigned(WorkspaceBuilder& builder, const TablesRecords& records) {
  // One mark is counted per field record and per constructor entry. Repeated names make this an
  // estimate, which affects only the reserved capacity and not the contents.
  std::size_t marks = records.fields.size();
  for (const ExternalGlobal* g : records.tables) marks += g->working().table_fields.size();
  builder.assigned_fields.reserve(builder.assigned_fields.size() + marks);
}

void tables_pending_literals(WorkspaceBuilder& builder, const BuildContext& context) {
  const auto pending = create_class_field_tables(context, builder.classes, builder.tables, builder.exprs);
  EntryTargets targets = tables_entry_targets(builder);
  for (const auto& [table, lists] : pending)
    for (const EntryList* entries : lists)
      merge_declared_table_entries(table, *entries, targets, builder.assigned_fields);
}

void tables_constructors(WorkspaceBuilder& builder, const TablesRecords& records) {
  EntryTargets targets = tables_entry_targets(builder);
  for (const ExternalGlobal* record : records.tables) {
    const ExternalGlobal& g = *record;
    if (g.working().table_fields.empty()) continue;
    if (is_stub_global(builder.stub_store(), g.name)) continue;
    // Serves only names in global_tables. A global known only through builder.classes is passed
    // over.
    if (std::optional<TableIndex> table = table_named(builder.global_tables, g.name))
      record_table_global_fields(g, *table, targets, builder.field_locations, builder.assigned_fields);
  }
}

}  // namespace

// The lists hold pointers into `globals`, which must stay alive and unmoved while they are used.
// Methods fall into none of the lists; the steps that need them walk `globals` themselves.
TablesRecords tables_records(const GlobalLists& globals) {
  TablesRecords records;
  for (const ExternalGlobal& g : globals) {
    if (g.kind.as<kinds::Field>()) {
      records.fields.push_back(&g);
    } else if (g.kind.as<kinds::Member>()) {
      records.writes.push_back(&g);
    } else if (g.kind.as<kinds::Table>()) {
      records.tables.push_back(&g);
      records.tables_and_values.push_back(&g);
    } else if (g.kind.as<kinds::Value>()) {
      records.values.push_back(&g);
      records.tables_and_values.push_back(&g);
    }
  }
  return records;
}

std::optional<core::ValueType> tables_resolve_declared(WorkspaceBuilder& builder,
                                                       const annotations::AnnotationType& type) {
  StoreBuildView view = builder.build_view();
  return resolve_annotation_type(type, {}, view);
}

EntryTargets tables_entry_targets(WorkspaceBuilder& builder) {
  return EntryTargets{builder.tables, builder.exprs, builder.number_literals, builder.string_literals,
                      builder.pending_definitions};
}

void build_workspace_tables(WorkspaceBuilder& builder, const annotations::GlobalLists& globals,
                            std::span<const annotations::ClassDeclaration> classes, const BuildContext& context) {
  const TablesRecords records = tables_records(globals);
  tables_value_types(builder, records);
  tables_globals_and_classes(builder, records);
  tables_addon_namespace(builder, globals);
  // Gives methods and fields a root before the member and field steps below look one up;
  // workspace_field_target skips an assignment whose root is in neither map.
  tables_member_roots(builder, globals);
  tables_value_class_globals(builder, records);
  tables_reserve_assigned(builder, records);
  tables_pending_literals(builder, context);
  // Built once the roots and class globals are settled, then shared by both member runs and the
  // bare members.
  MemberContext members = make_member_context(builder, globals, classes, context);
  attach_workspace_members(builder, globals, context, members, false);
  // Constructor entries come before separate assignments, so `App = { n = ... }` is already
  // present when a later `App.n = ...` is checked against the existing field.
  tables_constructors(builder, records);
  assign_typed_fields(builder, records.fields, context);
  attach_workspace_members(builder, globals, context, members, true);
  // Untyped writes follow typed ones, so they meet the typed record and keep it. In the opposite
  // order the name would already be in untyped_fields when the typed value replaced it.
  assign_untyped_fields(builder, records.fields, context);
  // Paths without a value come after all assignments, so they can resolve through tables those
  // created and need new ones only for what is still absent.
  assign_declared_field_paths(builder, globals, records.writes);
  attach_bare_members(builder, globals, members);
}

}  // namespace orvane::engine::pre_globals::workspace
