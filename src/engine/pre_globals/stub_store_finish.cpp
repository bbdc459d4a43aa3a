// The stub build's own steps: anchored paths, global-creating arguments, finishing maps,
// assembly and freezing.
#include "engine/pre_globals/stub_store_finish.hpp"

#include <utility>
#include <vector>

#include "engine/analysis/model/group_by_path.hpp"

namespace orvane::engine::pre_globals {

namespace {

// Ids grouped by path as the store's typed lists.
template <class K>
core::PathMap<std::vector<K>> finish_typed_groups(const model::shared::IdsByPath& groups) {
  core::PathMap<std::vector<K>> out;
  for (const auto& [path, ids] : groups) {
    std::vector<K>& list = out[path];
    list.reserve(ids.size());
    for (std::uint64_t id : ids) list.push_back(K(id));
  }
  return out;
}

}  // namespace

// Only globals marked as returning an enum take part, and of those only functions and methods; a
// flagged global of another kind adds no path. A function gives a path of one name. A method gives
// the global's name, its owner path and then its own name, so global A with owner path B and
// method c gives A, B, c.
annotations::NamePathSet anchored_name_paths(const annotations::GlobalLists& globals) {
  annotations::NamePathSet paths;
  for (const annotations::ExternalGlobal& global : globals) {
    if (!global.returns_enum) continue;
    if (global.kind.kind() == annotations::GlobalKindIndex::Function) {
      paths.insert({global.name});
    } else if (const auto* method = global.kind.as<annotations::global_kind::Method>()) {
      std::vector<std::string> path{global.name};
      path.insert(path.end(), method->owner_path.begin(), method->owner_path.end());
      path.push_back(method->name);
      paths.insert(std::move(path));
    }
  }
  return paths;
}

model::StringMap<std::uint64_t> creates_global_arg_positions(const annotations::GlobalLists& globals) {
  model::StringMap<std::uint64_t> positions;
  for (const annotations::ExternalGlobal& global : globals)
    if (global.rare().creates_global) positions.insert_or_assign(global.name, *global.rare().creates_global);
  return positions;
}

model::PreResolvedGlobals assemble_stub_store(StubStoreBuilder&& builder,
                                              const annotations::GlobalLists& globals,
                                              annotations::NamePathSet anchored_paths) {
  // Only the store leaves the builder here. The steps below still read the builder's name tables,
  // so the builder has to live until they are done.
  model::PreResolvedGlobals store = std::move(builder.store);

  // Untyped call-result globals that received field writes, by their symbols.
  for (const auto& [name, table] : builder.global_name_ids) {
    // This lookup has to come before the FrameXML names leave scope0_symbols. Run after that move,
    // it would no longer find a name that is in both lists, and its table would get no symbol key.
    auto it = store.scope0_symbols.find(model::SymbolNameRef::name(name));
    if (it != store.scope0_symbols.end()) store.symbol_name_ids.insert_or_assign(it->second, table);
  }

  // Every pass saw the FrameXML globals in the global scope; only the finished store holds them apart.
  for (const std::string& name : builder.framexml_names) {
    auto it = store.scope0_symbols.find(model::SymbolNameRef::name(name));
    // A name without a global symbol is skipped, and so is a repeated name, because its first
    // round has already taken the entry out.
    if (it == store.scope0_symbols.end()) continue;
    // Extracting takes the whole entry out of the global scope, so the name cannot stay visible in
    // both maps.
    auto node = store.scope0_symbols.extract(it);
    store.framexml_scope0_symbols.insert(std::move(node));
  }

  // A function that is marked, has untyped parameters or both is grouped under the path found
  // through its location.
  store.marked_functions_by_file = finish_typed_groups<FunctionIndex>(model::shared::group_id_union_by_path(
      store.marked_functions, store.untyped_param_functions, store.function_locations));
  store.file_deferred_globals = finish_typed_groups<SymbolIndex>(model::shared::group_map_ids_by_path(
      store.value_global_sites, [](const model::ValueGlobalSite& site) -> const std::string& { return site.path; }));

  store.event_types.clear();
  store.event_locations.clear();
  store.stub_symbols_end = 0;
  store.anchored_paths = std::move(anchored_paths);
  store.creates_global_args = creates_global_arg_positions(globals);
  return store;
}

// Runs on the assembled store, because only parts already appended or overlaid at the time of the
// call can become the base.
void freeze_stub_store(model::PreResolvedGlobals& store) {
  store.scopes.freeze_appended();
  store.symbols.freeze_appended();
  store.functions.freeze_appended();
  store.exprs.freeze_appended();
  store.tables.freeze_appended();
  store.symbol_locations.freeze_overlay();
  store.function_locations.freeze_overlay();
  store.field_locations.freeze_overlay();
}

}  // namespace orvane::engine::pre_globals
