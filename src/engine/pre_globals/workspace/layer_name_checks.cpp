// The name tests of the layer patches (the stub store's names and the layer's keyed maps) and
// their rename of a global.
#include "engine/pre_globals/workspace/layer_name_checks.hpp"

#include <utility>

namespace orvane::engine::pre_globals::workspace {

namespace model = analysis::model;

// An empty map answers before a lookup key is made. The key is wrapped because symbol maps are
// searched by `SymbolNameRef`, not by bare text.
bool layer_symbol_bound(const model::SymbolMap& map, std::string_view name) {
  return !map.empty() && map.contains(model::SymbolNameRef::name(name));
}

namespace {

// The counterpart for maps whose `find` takes the text itself.
template <class Map>
bool layer_keyed(const Map& map, std::string_view name) {
  return !map.empty() && map.find(name) != map.end();
}

}  // namespace

// A name the stub store knows as a global, class or alias.
bool stub_store_knows_name(const model::PreResolvedGlobals& stubs, std::string_view name) {
  return layer_symbol_bound(stubs.scope0_symbols, name) || layer_symbol_bound(stubs.framexml_scope0_symbols, name) ||
         layer_keyed(stubs.classes, name) || layer_keyed(stubs.stub_class_names, name) || layer_keyed(stubs.aliases, name) ||
         layer_keyed(stubs.parameterized_aliases, name);
}

// A name some map of the layer other than the globals' own is keyed by.
bool layer_keys_name(const model::PreResolvedGlobals& layer, std::string_view name) {
  // Only whole keys count here: a name that appears just inside a value of one of these maps is
  // not noticed. `scope0_symbols` and `workspace_global_sites` are left out because a global's own
  // entries there would make the answer true for the very name being patched;
  // `layer_global_name_free` tests those two.
  return layer_keyed(layer.classes, name) || layer_keyed(layer.aliases, name) || layer_keyed(layer.alias_string_literals, name) ||
         layer_keyed(layer.alias_fun_types, name) || layer_keyed(layer.parameterized_aliases, name) ||
         layer_keyed(layer.tuple_form_aliases, name) || layer_symbol_bound(layer.framexml_scope0_symbols, name) ||
         layer_keyed(layer.constructor_method_names, name) || layer_keyed(layer.class_locations, name) ||
         layer_keyed(layer.alias_locations, name) || layer_keyed(layer.event_types, name) || layer_keyed(layer.event_locations, name) ||
         layer_keyed(layer.declared_class_fields, name) || layer_keyed(layer.stub_class_names, name) ||
         layer_keyed(layer.creates_global_args, name) || layer_keyed(layer.alias_entries, name) ||
         layer_keyed(layer.namespace_class_fields, name) || layer_keyed(layer.workspace_class_sites, name) ||
         layer_keyed(layer.workspace_alias_sites, name) || layer_keyed(layer.callback_registries, name) ||
         layer_keyed(layer.callback_event_args, name) || layer_keyed(layer.keyed_argument_positions, name) ||
         layer_keyed(layer.keyed_entry_ids, name) || layer_keyed(layer.classes_replaced_by_file_fields, name) ||
         layer_keyed(layer.alias_generic_constraints, name) || layer_keyed(layer.class_writer_files, name) ||
         layer_keyed(layer.cross_file_excluded_classes, name) || layer_keyed(layer.cross_file_class_fields, name);
}

// Follows the name to its symbol and from there to a function, giving up with no value at the
// first step that does not fit.
std::optional<BoundFunction> layer_bound_function(const model::PreResolvedGlobals& stubs,
                                                  const model::PreResolvedGlobals& layer, std::string_view name) {
  const auto bound = layer.scope0_symbols.find(model::SymbolNameRef::name(name));
  if (bound == layer.scope0_symbols.end()) return std::nullopt;
  const SymbolIndex symbol = bound->second;
  // Positions below the stub store's length count as the stubs'. With 100 stub symbols and 130 in
  // the layer, only 100 to 129 pass, which also keeps the `get` below in range.
  if (!symbol.is_global() || symbol.position() < stubs.symbols.len() || symbol.position() >= layer.symbols.len())
    return std::nullopt;
  const model::Symbol& record = layer.symbols.get(symbol.position());
  // The size is tested first so that `front()` has an element; a symbol with several versions has
  // no single function to report.
  if (record.versions.size() != 1 || !record.versions.front().resolved ||
      record.versions.front().resolved->kind() != core::TypeKind::Function)
    return std::nullopt;
  const std::optional<FunctionIndex> function = record.versions.front().resolved->function_index();
  // A function type may carry no index, and the index must pass the same range test as the symbol
  // did, against the function lists.
  if (!function || !function->is_global() || function->position() < stubs.functions.len() ||
      function->position() >= layer.functions.len())
    return std::nullopt;
  return BoundFunction{symbol, *function};
}

bool layer_global_name_free(const model::PreResolvedGlobals& layer, std::string_view name) {
  return !layer_symbol_bound(layer.scope0_symbols, name) && !layer.workspace_global_sites.contains(name);
}

bool layer_single_global_site_is(const model::PreResolvedGlobals& layer, const std::string& name,
                                 const core::ExternalLocation& site) {
  // No entry gives a null pointer and so false; two sites also give false, even if one of them is
  // `site`.
  const std::vector<core::ExternalLocation>* sites = layer.workspace_global_sites.lookup(name);
  return sites && sites->size() == 1 && sites->front() == site;
}

// Needs `old_name` present with exactly one site, as `layer_single_global_site_is` confirms, and
// `new_name` absent, as `layer_global_name_free` confirms.
GlobalSiteMap renamed_global_sites(const model::PreResolvedGlobals& layer, const std::string& old_name,
                                   const std::string& new_name, const core::ExternalLocation& site) {
  // The same map as the copy's folded sites (a copy keeps the base's buckets and order), renamed
  // as it would be in place.
  GlobalSiteMap sites = layer.workspace_global_sites.to_map();
  // A key cannot be changed inside the map, so the entry is taken out as a node, rekeyed and put
  // back. Extracting needs a found entry, not the end iterator.
  auto moved = sites.extract(sites.find(old_name));
  moved.key() = new_name;
  moved.mapped().front() = site;
  // Inserting a node whose key already exists would leave the old entry and lose this one.
  sites.insert(std::move(moved));
  return sites;
}

// Changes the three places that hold the global's name together; the symbol keeps its position, so
// indices to it stay valid. `symbol` must be the one bound to `old_name`.
void rename_layer_global(model::PreResolvedGlobals& layer, SymbolIndex symbol, const std::string& old_name,
                         const std::string& new_name, GlobalSiteMap sites) {
  layer.symbols.get_mut(symbol.position()).name = model::SymbolName::name(new_name);
  // The erase needs `old_name` to be bound, since it takes the found iterator unchecked.
  layer.scope0_symbols.erase(layer.scope0_symbols.find(model::SymbolNameRef::name(old_name)));
  // `emplace` does not replace an existing binding, so `new_name` must be free beforehand.
  layer.scope0_symbols.emplace(model::SymbolName::name(new_name), symbol);
  layer.workspace_global_sites = std::move(sites);
}

}  // namespace orvane::engine::pre_globals::workspace
