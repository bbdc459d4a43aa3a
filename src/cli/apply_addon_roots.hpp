// The add-on roots of a command's workspace layer: which root each scanned file lies under and
// which namespace classes each root declares, for the per-root namespace split.
#pragma once

#include "engine/config/config_set.hpp"
#include "workspace/globals/globals_inputs.hpp"
#include "workspace/scan/workspace_class_scan.hpp"

namespace orvane::cli {

// Sets `inputs.addon_maps` so the layer build splits the add-on namespace per root; leaves it
// unset when no configured root is an add-on root. A global without a source file takes no part.
void apply_addon_roots(workspace::WorkspaceGlobalsInputs& inputs, const workspace::WorkspaceClassScan& scan,
                       const engine::config::ConfigSet& config);

}  // namespace orvane::cli
