// Changing one workspace global value's literal, or its name, in a copy of a finished layer.
#pragma once

#include <functional>
#include <optional>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/annotations/external_global.hpp"

namespace orvane::engine::pre_globals::workspace {

// `previous` with the plain value global `before` (its name's only declaration, a workspace
// symbol) become `after`: another number or string literal of the same kind, another name, or
// both. None when the records differ otherwise, when the stub store, a key of the layer or a
// source the layer keeps for the global could see the change, or when `others_mention` says
// another record names it (that test runs beside the copy).
std::optional<analysis::model::PreResolvedGlobals> revalue_workspace_global(
    const analysis::model::PreResolvedGlobals& stub_store, const analysis::model::PreResolvedGlobals& previous,
    const annotations::ExternalGlobal& before, const annotations::ExternalGlobal& after,
    const std::function<bool()>& others_mention);

}  // namespace orvane::engine::pre_globals::workspace
