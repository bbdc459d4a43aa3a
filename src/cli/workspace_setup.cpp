// The commands' workspace set-up: the one-shot scan with its warnings, the shared store, and
// the discovery of a folder's Lua files.
#include "cli/workspace_setup.hpp"

#include <system_error>

#include "core/path_key.hpp"
#include "engine/config/path_key.hpp"
#include "engine/pre_globals/workspace/build_on_stubs.hpp"
#include "platform/grow_stack.hpp"
#include "platform/log.hpp"
#include "platform/memory_hooks.hpp"
#include "server/lsp/display_path.hpp"
#include "server/lsp/folder_listing.hpp"
#include "server/lsp/workspace_scan/file_extension.hpp"
#include "server/lsp/workspace_scan/scan_workspace_once.hpp"
#include "server/lsp/workspace_scan/visited_sets.hpp"

namespace orvane::cli {

namespace fs = std::filesystem;

CliWorkspace build_workspace(const std::vector<fs::path>& roots, engine::config::ConfigSet& config, bool /*with_stubs*/,
                             bool /*implicit_protected_prefix*/, bool attach_config) {
  // There is no stub store to load yet, so every caller runs as without stubs: the workspace
  // layer goes over the empty store.
  platform::set_eager_purge(true);
  CliWorkspace out;
  if (!roots.empty()) out.scan = server::lsp::scan_workspace_once(roots, config, {}, {});
  for (const auto& file : out.scan.unreadable) {
    platform::log_warn("orvane_ls::cli", "Couldn't read {}, so the workspace is analyzed without it: {}",
                       server::lsp::display_path_in_workspace(file.path, roots), file.error);
  }
  const auto base = engine::analysis::PreResolvedGlobals::empty();
  if (roots.empty()) {
    out.store = std::make_shared<const engine::analysis::PreResolvedGlobals>(base);
    return out;
  }
  core::PathMap<std::string> addon_classes;
  for (const auto& [path, name] : out.scan.global_scan_texts) addon_classes.emplace(path, name);
  // One layer serves every file, so it takes the first root's setting.
  const bool protected_prefix = config.implicit_protected_prefix_for(roots.front());
  auto layer = platform::grow_stack([&] {
    return engine::pre_globals::workspace::build_on_stubs(base, out.scan.globals, out.scan.classes, out.scan.aliases,
                                                          protected_prefix, addon_classes, out.scan.annotation_names);
  });
  if (attach_config) layer.config = std::make_shared<const engine::config::ConfigSet>(config);
  out.store = std::make_shared<const engine::analysis::PreResolvedGlobals>(std::move(layer));
  return out;
}

namespace {

struct LuaFileWalk {
  const engine::config::ConfigSet& config;
  bool keep_library;
  std::vector<fs::path>& out;
  server::lsp::VisitedSets visited;

  void walk(const fs::path& folder, bool through_link) {
    if (!visited.enter(folder, through_link)) return;
    for (const auto& entry : server::lsp::sorted_folder_entries(folder)) {
      const fs::path& path = entry.path();
      if (config.is_excluded_path(path) && !(keep_library && config.matches_library_patterns(path))) continue;
      std::error_code ec;
      if (fs::is_directory(path, ec)) {
        const bool linked = through_link || entry.is_symlink(ec);
        platform::grow_stack([&] { walk(path, linked); });
      } else if (server::lsp::file_name_extension(path.filename().native()) == "lua") {
        out.push_back(path);
      }
    }
  }
};

}  // namespace

void discover_lua_files(const fs::path& folder, std::vector<fs::path>& out, const engine::config::ConfigSet& config,
                        bool keep_library) {
  LuaFileWalk walk{config, keep_library, out, {}};
  // A link back to any ancestor of the folder would walk the folder again from above.
  std::error_code ec;
  fs::path absolute = fs::absolute(folder, ec).lexically_normal();
  if (ec) absolute = folder;
  for (fs::path up = engine::config::path_parent(absolute); !up.empty(); up = engine::config::path_parent(up)) {
    if (auto id = server::lsp::file_identity_of_path(up)) walk.visited.all.insert(*id);
  }
  walk.walk(folder, false);
}

}  // namespace orvane::cli
