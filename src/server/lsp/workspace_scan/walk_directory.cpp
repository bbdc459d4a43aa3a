// The recursive folder walk of the workspace discovery.
#include "server/lsp/workspace_scan/walk_directory.hpp"

#include <system_error>

#include "platform/grow_stack.hpp"
#include "server/lsp/folder_listing.hpp"
#include "server/lsp/workspace_scan/file_extension.hpp"

namespace orvane::server::lsp {

void walk_directory(const std::filesystem::path& folder, bool through_link, VisitedSets& visited,
                    WorkspaceFiles& files, engine::config::ConfigSet& config) {
  if (!visited.enter(folder, through_link)) return;
  config.load(folder);
  config.add_addon_folder(folder);

  for (const auto& entry : sorted_folder_entries(folder)) {
    const std::filesystem::path& path = entry.path();
    // Ignored paths stay out unless some root claims them as library code.
    if (config.is_excluded_path(path) && !config.matches_library_patterns(path)) continue;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
      const bool linked = through_link || entry.is_symlink(ec);
      platform::grow_stack([&] { walk_directory(path, linked, visited, files, config); });
      continue;
    }
    // The extension views the name, so the name must outlive it.
    const std::filesystem::path name = path.filename();
    const auto extension = file_name_extension(name.native());
    if (!extension) continue;
    if (*extension == "lua") {
      files.lua_files.push_back(path);
    } else if (*extension == "xml") {
      files.xml_files.push_back(path);
    }
  }
}

}  // namespace orvane::server::lsp
