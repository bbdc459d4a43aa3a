// The one-shot scan: discovery, then what the walk could not read.
#include "server/lsp/workspace_scan/scan_workspace_once.hpp"

#include "server/lsp/workspace_scan/discover_workspace_files.hpp"

namespace orvane::server::lsp {

WorkspaceClassScan scan_workspace_once(const std::vector<std::filesystem::path>& roots,
                                       engine::config::ConfigSet& config) {
  // The file lists feed the declaration passes, which do not exist yet.
  discover_workspace_files(roots, config);

  WorkspaceClassScan scan;
  // The configuration's own failures lead; the workspace files' will follow them.
  scan.unreadable.reserve(config.read_failures().size());
  for (const auto& failure : config.read_failures()) scan.unreadable.push_back(UnreadableFile{failure.path, failure.message});
  return scan;
}

}  // namespace orvane::server::lsp
