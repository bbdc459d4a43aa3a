// The definition-site indexes a workspace store gets at the end of its build: where globals and
// aliases are defined, and the further sites of functions that workspace members redefine.
#pragma once

#include <optional>
#include <span>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/annotations/global_lists.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/workspace/workspace_builder.hpp"

namespace orvane::engine::pre_globals::workspace {

// The site the build records for a global that defines its name; none without a source file.
std::optional<core::ExternalLocation> global_definition_site(const annotations::ExternalGlobal& global);

// Fills `workspace_global_sites`, `workspace_alias_sites` and `workspace_function_sites` of the
// finished store, in that order; every list keeps one location per path and start.
void record_definition_sites(model::PreResolvedGlobals& store, const annotations::GlobalLists& globals,
                             std::span<const annotations::AliasDeclaration> aliases,
                             const PendingFunctionSites& pending_sites);

}  // namespace orvane::engine::pre_globals::workspace
