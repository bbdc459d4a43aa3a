// A copy of a finished layer made on the worker pool: the same copy as the store's own copy
// constructor (caches unset, an empty cross-file cache), its largest fields copied side by side.
#pragma once

#include <functional>
#include <optional>

#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::pre_globals::workspace {

analysis::model::PreResolvedGlobals copy_layer_on_pool(const analysis::model::PreResolvedGlobals& layer);

// The same copy, made while `mentioned` (and `beside`, work of the patch that reads the layer
// alone) runs beside it; none when `mentioned` says true.
std::optional<analysis::model::PreResolvedGlobals> copy_layer_unless(
    const analysis::model::PreResolvedGlobals& layer, const std::function<bool()>& mentioned,
    const std::function<void()>& beside = {});

}  // namespace orvane::engine::pre_globals::workspace
