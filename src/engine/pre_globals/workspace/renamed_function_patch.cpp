// Renaming one workspace global function in a copy of a finished layer.
#include "engine/pre_globals/workspace/renamed_function_patch.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "engine/pre_globals/global_symbol_passes.hpp"
#include "engine/pre_globals/workspace/layer_copy.hpp"
#include "engine/pre_globals/workspace/layer_name_checks.hpp"
#include "engine/pre_globals/workspace/workspace_definition_sites.hpp"

namespace orvane::engine::pre_globals::workspace {

namespace {

namespace rename_kinds = annotations::global_kind;

// The records are plain global functions that differ in their name only, and so in where the
// name and the declaration end.
bool rename_records_differ_in_name_only(const annotations::ExternalGlobal& before,
                                        const annotations::ExternalGlobal& after) {
  if (!before.kind.as<rename_kinds::Function>() || !after.kind.as<rename_kinds::Function>()) return false;
  if (before.name.empty() || after.name.empty() || before.name == after.name) return false;
  if (before.is_relevant_to_index() || after.is_relevant_to_index()) return false;
  annotations::ExternalGlobal renamed = after;
  renamed.name = before.name;
  renamed.name_end = before.name_end;
  renamed.decl_end = before.decl_end;
  return renamed == before;
}

template <class K>
bool rename_location_is(const model::SharedMap<K, core::ExternalLocation>& map, K id,
                        const std::optional<core::ExternalLocation>& expected) {
  const core::ExternalLocation* held = map.get(id);
  return expected ? held && *held == *expected : !held;
}

}  // namespace

std::optional<model::PreResolvedGlobals> rename_workspace_function(const model::PreResolvedGlobals& stub_store,
                                                                   const model::PreResolvedGlobals& previous,
                                                                   const annotations::ExternalGlobal& before,
                                                                   const annotations::ExternalGlobal& after,
                                                                   const std::function<bool()>& others_mention) {
  if (!rename_records_differ_in_name_only(before, after)) return std::nullopt;
  const std::string& old_name = before.name;
  const std::string& new_name = after.name;
  if (stub_store_knows_name(stub_store, old_name) || stub_store_knows_name(stub_store, new_name)) return std::nullopt;
  if (layer_keys_name(previous, old_name) || layer_keys_name(previous, new_name)) return std::nullopt;
  if (!layer_global_name_free(previous, new_name)) return std::nullopt;

  // The old name is a workspace symbol holding one function, declared at this record only.
  const std::optional<BoundFunction> bound = layer_bound_function(stub_store, previous, old_name);
  if (!bound) return std::nullopt;
  const SymbolIndex symbol = bound->symbol;
  const std::optional<FunctionIndex> function = bound->function;
  // The locations the layer holds are the old record's, so the new record's replace them.
  const std::optional<core::ExternalLocation> old_location = symbol_declaration_location(before);
  const std::optional<core::ExternalLocation> new_location = symbol_declaration_location(after);
  if (!rename_location_is(previous.function_locations, *function, old_location) ||
      !rename_location_is(previous.symbol_locations, symbol, old_location))
    return std::nullopt;
  const std::optional<core::ExternalLocation> old_site = global_definition_site(before);
  const std::optional<core::ExternalLocation> new_site = global_definition_site(after);
  if (!old_site || !new_site || !layer_single_global_site_is(previous, old_name, *old_site)) return std::nullopt;

  // The caller's test and the renamed site map (a whole copy: its key changes) run beside the
  // copy, which is dropped when the test finds a mention.
  GlobalSiteMap sites;
  std::optional<model::PreResolvedGlobals> copied = copy_layer_unless(
      previous, others_mention, [&] { sites = renamed_global_sites(previous, old_name, new_name, *new_site); });
  if (!copied) return std::nullopt;
  model::PreResolvedGlobals& layer = *copied;
  rename_layer_global(layer, symbol, old_name, new_name, std::move(sites));
  if (new_location) {
    layer.function_locations.get_mut_copy(*function) = *new_location;
    layer.symbol_locations.get_mut_copy(symbol) = *new_location;
  }
  return copied;
}

}  // namespace orvane::engine::pre_globals::workspace
