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
// The stub store must carry `stub_functions_end` as the blob loader sets it (`build_stub_store`
// leaves it 0), or no meta-file member is seen redefining a stub function. Steps that run side
// by side read only the stub store, the prepared inputs or a builder no other step writes
// meanwhile, and write only their own result; only the clone uses the worker pool. So the layer
// is the same on any number of threads, and a stop inside a pass leaves the stub store as it was.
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

// Re-resolves the stub functions' parameter types that name a registered workspace type (stub
// functions only; an optional one united with nil; arrays and generic instances not looked into).
void reresolve_stub_param_types(WorkspaceBuilder& builder, const model::StringSet& registered_names);

}  // namespace orvane::engine::pre_globals::workspace
