// build_on_stubs: the workspace layer over a loaded stub store, built from the workspace's
// scanned globals, class and alias declarations by a fixed sequence of passes.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/path_key.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/global_lists.hpp"
#include "engine/pre_globals/workspace/workspace_builder.hpp"

namespace orvane::engine::pre_globals::workspace {

// The seven inputs in their order; the stub store is only read. The globals are read in place
// from the per-file lists, in the lists' order. `addon_namespace_classes` maps a
// declaring file to its class name; its values are the class scans' name set.
model::PreResolvedGlobals build_on_stubs(const model::PreResolvedGlobals& stub_store,
                                         const annotations::GlobalLists& globals,
                                         const std::vector<annotations::ClassDeclaration>& classes,
                                         std::span<const annotations::AliasDeclaration> aliases,
                                         bool implicit_protected_prefix,
                                         const core::PathMap<std::string>& addon_namespace_classes,
                                         const std::unordered_set<std::string>& vararg_class_names);

// Called with a step's name once the step has run, for timing the steps.
using WorkspaceBuildStepObserver = std::function<void(std::string_view step)>;

// `build_on_stubs`, telling `after_step` (when set) as each step ends.
model::PreResolvedGlobals build_on_stubs_observed(const model::PreResolvedGlobals& stub_store,
                                                  const annotations::GlobalLists& globals,
                                                  const std::vector<annotations::ClassDeclaration>& classes,
                                                  std::span<const annotations::AliasDeclaration> aliases,
                                                  bool implicit_protected_prefix,
                                                  const core::PathMap<std::string>& addon_namespace_classes,
                                                  const std::unordered_set<std::string>& vararg_class_names,
                                                  const WorkspaceBuildStepObserver& after_step);

// Re-resolves the stub functions' parameter types that name a registered workspace type.
void reresolve_stub_param_types(WorkspaceBuilder& builder, const model::StringSet& registered_names);

}  // namespace orvane::engine::pre_globals::workspace
