// Stand-in set-up until the workspace walk lands: each root's own configuration, the store
// that knows only `_G`, and a plain sorted walk.
#include "cli/workspace_setup.hpp"

#include <algorithm>
#include <system_error>

#include "platform/memory_hooks.hpp"

namespace orvane::cli {

CliWorkspace build_workspace(const std::vector<std::filesystem::path>& roots, engine::config::ConfigSet& config,
                             bool, bool, bool) {
  platform::set_eager_purge(true);
  for (const auto& root : roots) config.load(root);
  CliWorkspace out;
  out.store = std::make_shared<const engine::analysis::PreResolvedGlobals>(engine::analysis::PreResolvedGlobals::empty());
  return out;
}

void discover_lua_files(const std::filesystem::path& folder, std::vector<std::filesystem::path>& out,
                        const engine::config::ConfigSet& config, bool keep_library) {
  std::error_code ec;
  std::vector<std::filesystem::path> entries;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    entries.push_back(it->path());
  }
  std::sort(entries.begin(), entries.end());
  for (const auto& entry : entries) {
    if (config.is_excluded_path(entry) && !(keep_library && config.matches_library_patterns(entry))) continue;
    if (std::filesystem::is_directory(entry, ec)) {
      discover_lua_files(entry, out, config, keep_library);
    } else if (entry.extension() == ".lua" && entry.filename() != ".lua") {
      out.push_back(entry);
    }
  }
}

}  // namespace orvane::cli
