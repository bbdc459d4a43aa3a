// Whether any global asks for the class-pattern or built-name scans of the workspace files.
#include "workspace/scan/class_discovery_gates.hpp"

namespace orvane::workspace {
namespace {

namespace annotations = engine::annotations;

bool declares_class_pattern(const annotations::ExternalGlobal& g) {
  return g.rare().defclass.has_value() || g.rare().defclass_parent.has_value();
}

bool declares_built_name(const annotations::ExternalGlobal& g) { return g.rare().built_name.has_value(); }

void note(const annotations::ExternalGlobal& g, ClassDiscoveryGates& gates) {
  gates.class_pattern_scan_enabled = gates.class_pattern_scan_enabled || declares_class_pattern(g);
  gates.built_name_scan_enabled = gates.built_name_scan_enabled || declares_built_name(g);
}

}  // namespace

ClassDiscoveryGates class_discovery_gates(const annotations::StubScanIndex& stub_index,
                                          annotations::GlobalRefs workspace_globals) {
  ClassDiscoveryGates gates;
  for (const auto& g : stub_index.annotated) note(g, gates);
  for (const annotations::ExternalGlobal* g : workspace_globals) {
    if (g->is_relevant_to_index()) note(*g, gates);
  }
  return gates;
}

}  // namespace orvane::workspace
