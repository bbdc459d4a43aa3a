// The definition-site indexes a workspace store gets at the end of its build: where globals and
// aliases are defined, and the further sites of functions that workspace members redefine.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/annotations/global_lists.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/workspace/workspace_builder.hpp"

namespace orvane::engine::pre_globals::workspace {

// The site the build records for a global that defines its name; none without a source file.
std::optional<core::ExternalLocation> global_definition_site(const annotations::ExternalGlobal& global);

// The sites of the globals that define their names and of the aliases, in list order: read from
// the inputs alone, so a build makes them beside its passes.
struct DeclaredDefinitionSites {
  model::StringMap<std::vector<core::ExternalLocation>> global_sites;
  model::StringMap<std::vector<core::ExternalLocation>> alias_sites;
  bool any_global_site = false;
  // How many globals have a site, repeats included.
  std::size_t defining = 0;
};
DeclaredDefinitionSites declared_definition_sites(const annotations::GlobalLists& globals,
                                                  std::span<const annotations::AliasDeclaration> aliases);

// Fills `workspace_global_sites`, `workspace_alias_sites` and `workspace_function_sites` of the
// finished store, in that order; every list keeps one location per path and start.
void record_definition_sites(model::PreResolvedGlobals& store, const annotations::GlobalLists& globals,
                             std::span<const annotations::AliasDeclaration> aliases,
                             const PendingFunctionSites& pending_sites);
// The same with the globals' and aliases' sites already made.
void record_definition_sites(model::PreResolvedGlobals& store, DeclaredDefinitionSites&& declared,
                             const PendingFunctionSites& pending_sites);

}  // namespace orvane::engine::pre_globals::workspace
