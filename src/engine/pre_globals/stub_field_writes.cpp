// Field writes of the stub globals: a write below a global recorded without a value becomes
// an untyped field of the table that receives it.
#include <optional>

#include "engine/pre_globals/declared_tables.hpp"
#include "engine/pre_globals/shared/global_symbols.hpp"
#include "engine/pre_globals/shared/global_table_path.hpp"
#include "engine/pre_globals/shared/materialize_table_path.hpp"
#include "engine/pre_globals/table_fields.hpp"

namespace orvane::engine::pre_globals {

namespace kinds = annotations::global_kind;
using annotations::ExternalGlobal;

namespace {

// The table that receives a write to `root` and `path`; none when no table does.
std::optional<TableIndex> stub_write_receiver(StubStoreBuilder& builder, const shared::GlobalStoreView& view,
                                              const model::StringSet& call_globals, const ExternalGlobal& global,
                                              const kinds::Member& write) {
  model::PreResolvedGlobals& store = builder.store;
  const std::optional<TableIndex> cls =
      shared::lookup_name_id(builder.class_globals, store.classes, store.tables, global.name);
  if (cls && write.owner_path.empty()) return cls;
  // An untyped call result gets a table of its own the first time something is written below it.
  if (call_globals.contains(global.name) && !shared::resolve_global_table_path(view, global.name, {}))
    shared::insert_table_name(builder.global_name_ids, store.tables, global.name);
  if (std::optional<TableIndex> table = shared::resolve_global_table_path(view, global.name, write.owner_path))
    return table;
  const std::optional<TableIndex> root = shared::resolve_global_table_path(view, global.name, {});
  if (!root) return std::nullopt;
  return shared::materialize_table_path(store.tables, store.exprs, builder.reference_fields, builder.path_tables,
                                        *root, global.name, write.owner_path);
}

}  // namespace

void register_stub_field_writes(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals) {
  model::PreResolvedGlobals& store = builder.store;
  const model::StringSet call_globals = shared::collect_assignable_global_names(globals);
  // The parts of the view the stub store does not have stay empty.
  const DeclaredFieldSet no_field_keys;
  const model::SymbolMap no_symbols;
  const model::IdSet<SymbolIndex> no_excluded;
  const shared::GlobalStoreView view{store.addon_table_idx, store.tables,         store.exprs,
                                     store.symbols,         builder.global_tables, builder.path_tables,
                                     no_field_keys,         no_field_keys,         no_symbols,
                                     no_excluded,           builder.global_name_ids};
  for (const ExternalGlobal& g : globals) {
    const auto* write = g.kind.as<kinds::Member>();
    if (!write) continue;
    const std::optional<TableIndex> receiver = stub_write_receiver(builder, view, call_globals, g, *write);
    if (!receiver) continue;
    if (shared::add_table_field(store.tables, store.exprs, *receiver, write->name, g, builder.implicit_protected))
      builder.reference_fields.insert({*receiver, write->name});
    copy_field_location(store.field_locations, *receiver, write->name, g);
  }
}

}  // namespace orvane::engine::pre_globals
