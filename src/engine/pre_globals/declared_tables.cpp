// The declared-tables step of the stub-store build: tables of table globals, the add-on
// namespace and member roots, the globals that hold class tables, then the later passes.
#include "engine/pre_globals/declared_tables.hpp"
#include "engine/pre_globals/declared_type.hpp"

#include <utility>

#include "engine/annotations/name_paths.hpp"
#include "engine/pre_globals/annotation_types.hpp"
#include "engine/pre_globals/scanned_globals.hpp"
#include "engine/pre_globals/shared/class_table_ops.hpp"
#include "engine/pre_globals/table_fields.hpp"

namespace orvane::engine::pre_globals {

namespace kinds = annotations::global_kind;
namespace value_kind = annotations::value_kind;
using annotations::ExternalGlobal;

namespace {

void declared_tables_record_class_global(StubStoreBuilder& builder, const ExternalGlobal& global) {
  builder.class_globals.insert(global.name);
  if (builder.global_locations.contains(global.name)) return;
  if (std::optional<core::ExternalLocation> location = declaration_location(global))
    builder.global_locations.emplace(global.name, std::move(*location));
}

// The first recorded type of a name wins; a type that does not convert records nothing.
void declared_tables_record_type(StubStoreBuilder& builder, const ExternalGlobal& global) {
  if (global.rare().types.empty() || builder.global_declared_types.contains(global.name)) return;
  if (std::optional<core::ValueType> type = resolve_declared_type(builder.store, global.rare().types.front()))
    builder.global_declared_types.emplace(global.name, std::move(*type));
}

// A global whose declared type names a class other than itself holds an instance, not the class.
bool declared_tables_names_other_class(const ExternalGlobal& global) {
  if (!global.type_from_class || global.rare().types.empty()) return false;
  const std::string* name = global.rare().types.front().simple_text();
  return name && *name != global.name;
}

void declared_tables_value_types(StubStoreBuilder& builder, std::span<const ExternalGlobal> globals) {
  for (const ExternalGlobal& g : globals)
    if (g.kind.as<kinds::Value>() && !g.rare().types.empty() && !g.type_from_class) declared_tables_record_type(builder, g);
}

void declared_tables_table_globals(StubStoreBuilder& builder, std::span<const ExternalGlobal> globals) {
  model::PreResolvedGlobals& store = builder.store;
  for (const ExternalGlobal& g : globals) {
    if (g.kind.as<kinds::Table>()) {
      if (store.classes.contains(g.name)) {
        declared_tables_record_class_global(builder, g);
      } else if (std::optional<TableIndex> cls = shared::declared_class_of_global(g, store.classes, true)) {
        store.classes.emplace(g.name, *cls);
        declared_tables_record_class_global(builder, g);
      } else if (!builder.global_tables.contains(g.name)) {
        builder.global_tables.emplace(g.name, push_empty_table(store.tables));
        if (!g.type_from_class) declared_tables_record_type(builder, g);
        if (!builder.global_locations.contains(g.name)) {
          if (std::optional<core::ExternalLocation> location = declaration_location(g))
            builder.global_locations.emplace(g.name, std::move(*location));
        }
      }
    } else if (const auto* value = g.kind.as<kinds::Value>();
               value && value->value.as<value_kind::FunctionCall>() && store.classes.contains(g.name)) {
      if (!declared_tables_names_other_class(g)) declared_tables_record_class_global(builder, g);
    }
  }
}

void declared_tables_addon_namespace(StubStoreBuilder& builder, std::span<const ExternalGlobal> globals) {
  builder.store.addon_table_idx.reset();
  for (const ExternalGlobal& g : globals) {
    if (g.name != annotations::ADDON_NS_ROOT) continue;
    const TableIndex table = push_empty_table(builder.store.tables);
    builder.global_tables.insert_or_assign(std::string(annotations::ADDON_NS_ROOT), table);
    builder.store.addon_table_idx = table;
    return;
  }
}

void declared_tables_member_roots(StubStoreBuilder& builder, std::span<const ExternalGlobal> globals) {
  model::PreResolvedGlobals& store = builder.store;
  for (const ExternalGlobal& g : globals) {
    if (!g.kind.as<kinds::Method>() && !g.kind.as<kinds::Field>()) continue;
    if (store.classes.contains(g.name) || builder.global_tables.contains(g.name)) continue;
    model::TableInfo root;
    root.name = g.name;
    store.classes.emplace(g.name, push_table(store.tables, std::move(root)));
  }
}

void declared_tables_value_class_globals(StubStoreBuilder& builder, std::span<const ExternalGlobal> globals) {
  for (const ExternalGlobal& g : globals) {
    if (!g.kind.as<kinds::Value>() || !builder.store.classes.contains(g.name)) continue;
    if (builder.class_globals.contains(g.name) || declared_tables_names_other_class(g)) continue;
    declared_tables_record_class_global(builder, g);
  }
}

}  // namespace

void register_declared_tables(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals,
                              std::span<const annotations::ClassDeclaration> declarations, BuildContext& context) {
  declared_tables_value_types(builder, globals);
  declared_tables_table_globals(builder, globals);
  declared_tables_addon_namespace(builder, globals);
  declared_tables_member_roots(builder, globals);
  declared_tables_value_class_globals(builder, globals);

  DeclaredTablesScratch scratch;
  fill_class_field_tables(builder, context);
  for (const ExternalGlobal& g : globals) {
    const auto* field = g.kind.as<kinds::Field>();
    if (field && field->owner_path.empty() && field->value.as<value_kind::FunctionCall>())
      scratch.call_member_pairs.insert(NamePair{g.name, field->name});
  }
  scratch.class_field_pairs = declared_class_field_pairs(declarations);
  for (const annotations::ClassDeclaration& d : declarations) scratch.first_declarations.try_emplace(d.name, &d);
  register_function_members(builder, globals, context, scratch);
  register_table_bodies(builder, globals, context, scratch);
  register_stub_field_writes(builder, globals);
}

}  // namespace orvane::engine::pre_globals
