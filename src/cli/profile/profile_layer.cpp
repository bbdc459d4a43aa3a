// The workspace layer that the profile command builds and times.
#include "cli/profile/profile_layer.hpp"

#include "core/path_key.hpp"
#include "engine/pre_globals/workspace/build_on_stubs.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::cli {

// Events count as well: a scan with events alone gives false, and `run_profile` then builds a
// layer to hold them. The scan's two auxiliary tables are not consulted.
bool scan_declares_nothing(const workspace::WorkspaceClassScan& scan) {
  return scan.classes.empty() && scan.globals.empty() && scan.aliases.empty() && scan.events.empty();
}

// Leaves both inputs unchanged and returns a new store, which lets the edit simulation repeat it
// on the same data.
engine::analysis::model::PreResolvedGlobals build_profile_layer(const engine::analysis::model::PreResolvedGlobals& stubs,
                                                                const workspace::WorkspaceClassScan& scan) {
  // Filled anew on every call, so this copying is part of each timed build.
  core::PathMap<std::string> addon_classes;
  for (const auto& [path, name] : scan.global_scan_texts) addon_classes.emplace(path, name);
  return platform::grow_stack([&] {
    return engine::pre_globals::workspace::build_on_stubs(stubs, scan.globals, scan.classes, scan.aliases,
                                                          /*implicit_protected_prefix=*/false, addon_classes,
                                                          scan.annotation_names);
  });
}

}  // namespace orvane::cli
