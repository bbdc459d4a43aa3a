// The name tests a patch of the workspace layer makes before it touches a global (whether the
// stub store or some map of the layer other than the globals' own already knows the name), and
// the rename of a global in a copy of the layer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/pre_globals/workspace/workspace_builder.hpp"

namespace orvane::engine::pre_globals::workspace {

// The map binds the name.
bool layer_symbol_bound(const analysis::model::SymbolMap& map, std::string_view name);

// A name the stub store knows as a global, class or alias.
bool stub_store_knows_name(const analysis::model::PreResolvedGlobals& stubs, std::string_view name);

// A name some map of the layer other than the global-scope symbols and the definition sites is
// keyed by.
bool layer_keys_name(const analysis::model::PreResolvedGlobals& layer, std::string_view name);

// A name's global-scope symbol of the layer's own and the one workspace function its one
// version holds.
struct BoundFunction {
  SymbolIndex symbol;
  FunctionIndex function;
};
std::optional<BoundFunction> layer_bound_function(const analysis::model::PreResolvedGlobals& stubs,
                                                  const analysis::model::PreResolvedGlobals& layer,
                                                  std::string_view name);

// No global-scope symbol or workspace definition site of the layer is keyed by the name.
bool layer_global_name_free(const analysis::model::PreResolvedGlobals& layer, std::string_view name);

// The layer holds `site` as the name's one workspace definition site.
bool layer_single_global_site_is(const analysis::model::PreResolvedGlobals& layer, const std::string& name,
                                 const core::ExternalLocation& site);

// The layer's workspace definition sites as one plain map, the old name's entry keyed by the
// new name and its one site `site`: the map a renamed copy of the layer holds. It reads the
// layer alone, so it is made beside the copy.
using GlobalSiteMap = decltype(analysis::model::PreResolvedGlobals::workspace_global_sites)::value_type;
GlobalSiteMap renamed_global_sites(const analysis::model::PreResolvedGlobals& layer, const std::string& old_name,
                                   const std::string& new_name, const core::ExternalLocation& site);

// In a copy of the layer: the global's symbol and its global-scope key take the new name, and
// the definition sites become `sites` (made by `renamed_global_sites` from the layer copied).
void rename_layer_global(analysis::model::PreResolvedGlobals& layer, SymbolIndex symbol, const std::string& old_name,
                         const std::string& new_name, GlobalSiteMap sites);

}  // namespace orvane::engine::pre_globals::workspace
