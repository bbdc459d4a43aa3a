// Discovery over all roots, with the duplicates of nested roots and links merged.
#include "server/lsp/workspace_scan/discover_workspace_files.hpp"

#include <system_error>

#include "server/lsp/workspace_scan/dedupe_by_file_identity.hpp"
#include "server/lsp/workspace_scan/walk_directory.hpp"

namespace orvane::server::lsp {

namespace {

void walk_root(const std::filesystem::path& root, WorkspaceFiles& files, engine::config::ConfigSet& config) {
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) return;
  VisitedSets visited;
  walk_directory(root, false, visited, files, config);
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

}  // namespace orvane::server::lsp
