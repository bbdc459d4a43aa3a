// Discovery over all roots, with the duplicates of nested roots and links merged.
#include "workspace/discovery/discover_workspace_files.hpp"

#include <system_error>

#include "workspace/discovery/dedupe_by_file_identity.hpp"
#include "workspace/discovery/file_extension.hpp"
#include "workspace/discovery/walk_directory.hpp"

namespace orvane::workspace {

namespace {

void walk_root(const std::filesystem::path& root, WorkspaceFiles& files, engine::config::ConfigSet& config) {
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) return;
  FolderWalk walk;
  // Each folder's configuration first, so its exclusions already apply to its own entries.
  walk.enter = [&](const std::filesystem::path& folder) {
    config.load(folder);
    config.add_addon_folder(folder);
    return true;
  };
  // Ignored paths stay out unless some root claims them as library code.
  walk.keep = [&](const std::filesystem::path& path) {
    return !config.is_excluded_path(path) || config.matches_library_patterns(path);
  };
  walk.file = [&](const std::filesystem::directory_entry& entry) {
    const std::filesystem::path& path = entry.path();
    // The extension views the name, so the name must outlive it.
    const std::filesystem::path name = path.filename();
    const auto extension = file_name_extension(name.native());
    if (extension == "lua") {
      files.lua_files.push_back(path);
    } else if (extension == "xml") {
      files.xml_files.push_back(path);
    }
  };
  walk_folder_tree(root, walk, files.passed_over);
}

}  // namespace

WorkspaceFiles discover_workspace_files(const std::vector<std::filesystem::path>& roots,
                                        engine::config::ConfigSet& config) {
  WorkspaceFiles files;
  for (const auto& root : roots) walk_root(root, files, config);
  // Taken after the roots' walks, so configurations found on the way name theirs too.
  for (const auto& root : config.addon_roots()) walk_root(root, files, config);
  dedupe_by_file_identity(files.lua_files);
  dedupe_by_file_identity(files.xml_files);
  return files;
}

}  // namespace orvane::workspace
