// The stub-store build with an observer told after each step, for timing the steps.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/pre_globals/stub_store_builder.hpp"

namespace orvane::engine::pre_globals {

// Called with a step's name once the step has run.
using StubBuildStepObserver = std::function<void(std::string_view step)>;

// `build_stub_store`, telling `after_step` (when set) as each step ends.
model::PreResolvedGlobals build_stub_store_observed(const std::vector<annotations::ExternalGlobal>& scanned_globals,
                                                    const std::vector<annotations::ClassDeclaration>& class_declarations,
                                                    std::span<const annotations::AliasDeclaration> alias_declarations,
                                                    const core::PathMap<std::string>& addon_namespace_classes,
                                                    const std::unordered_set<std::string>& vararg_names,
                                                    const StubBuildStepObserver& after_step);

}  // namespace orvane::engine::pre_globals
