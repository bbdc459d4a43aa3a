// The add-on roots of a command's workspace layer, taken from the one-shot scan.
#include "cli/apply_addon_roots.hpp"

#include <utility>

namespace orvane::cli {

// Builds two maps, source file to add-on root and root to class names, and hands both over
// together at the end. Globals from the same file write the same entry again, and a file under no
// add-on root gets none.
void apply_addon_roots(workspace::WorkspaceGlobalsInputs& inputs, const workspace::WorkspaceClassScan& scan,
                       const engine::config::ConfigSet& config) {
  if (config.addon_roots().empty()) return;
  workspace::AddonMaps maps;
  for (const engine::annotations::ExternalGlobal& global : scan.globals) {
    if (!global.source_path) continue;
    if (auto root = config.addon_root_for(*global.source_path)) {
      maps.file_roots.insert_or_assign(global.source_path->string(), root->string());
    }
  }
  for (auto& [root, names] : config.names_by_addon_root(scan.global_scan_texts)) {
    maps.root_classes.emplace(root.string(), std::move(names));
  }
  inputs.addon_maps = std::move(maps);
}

}  // namespace orvane::cli
