// Whether any global asks for the class-pattern or built-name scans of the workspace files.
#pragma once

#include "engine/annotations/scan_index.hpp"

namespace orvane::workspace {

struct ClassDiscoveryGates {
  bool class_pattern_scan_enabled = false;
  bool built_name_scan_enabled = false;
  bool any() const { return class_pattern_scan_enabled || built_name_scan_enabled; }
};

// A stub annotated global, or a workspace global relevant to the index, that declares a class
// pattern (a class-defining function) or a built name switches the matching scan on.
ClassDiscoveryGates class_discovery_gates(const engine::annotations::StubScanIndex& stub_index,
                                          engine::annotations::GlobalRefs workspace_globals);

}  // namespace orvane::workspace
