// The workspace layer that the profile command builds and times: the scan's globals, classes
// and aliases over the stub store.
#pragma once

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "workspace/scan/workspace_class_scan.hpp"

namespace orvane::cli {

// True when the scan found nothing to layer over the stubs.
bool scan_declares_nothing(const workspace::WorkspaceClassScan& scan);

// `build_on_stubs` with the scan's globals, classes, aliases and its two auxiliary tables,
// the protected-prefix switch off; no event registration.
engine::analysis::model::PreResolvedGlobals build_profile_layer(const engine::analysis::model::PreResolvedGlobals& stubs,
                                                                const workspace::WorkspaceClassScan& scan);

}  // namespace orvane::cli
