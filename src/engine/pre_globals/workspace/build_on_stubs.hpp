// build_on_stubs: the workspace layer over a loaded stub store, built from the workspace's
// scanned globals, class and alias declarations by a fixed sequence of passes.
#pragma once

#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/path_key.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/workspace/workspace_builder.hpp"

namespace orvane::engine::pre_globals::workspace {

// The seven inputs in their order; the stub store is only read. `addon_namespace_classes` maps a
// declaring file to its class name; its values are the class scans' name set.
model::PreResolvedGlobals build_on_stubs(const model::PreResolvedGlobals& stub_store,
                                         const std::vector<annotations::ExternalGlobal>& globals,
                                         const std::vector<annotations::ClassDeclaration>& classes,
                                         std::span<const annotations::AliasDeclaration> aliases,
                                         bool implicit_protected_prefix,
                                         const core::PathMap<std::string>& addon_namespace_classes,
                                         const std::unordered_set<std::string>& vararg_class_names);

// Re-resolves the stub functions' parameter types that name a registered workspace type.
void reresolve_stub_param_types(WorkspaceBuilder& builder, const model::StringSet& registered_names);

}  // namespace orvane::engine::pre_globals::workspace
