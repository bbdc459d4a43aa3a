// The narrowing hooks a real analysis runs with: every row answered by this folder.
#pragma once

#include <memory>

#include "engine/analysis/ir/narrowing_hooks.hpp"

namespace orvane::engine::analysis::narrowing {

// Built once, shared by every analysis.
const std::shared_ptr<const ir::NarrowingHooks>& production_narrowing_hooks();

}  // namespace orvane::engine::analysis::narrowing
