// Workspace file collection and the cross-file index, behind a narrow interface.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orvane::server::lsp {

struct WorkspaceScan {
  std::vector<std::filesystem::path> lua_files;
  std::vector<std::filesystem::path> config_files;  // every `.orvanerc.json` met
  std::vector<std::filesystem::path> folders;       // every folder visited, parents first
};

class WorkspaceIndexer {
 public:
  virtual ~WorkspaceIndexer() = default;
  virtual WorkspaceScan collect_workspace_files(const std::vector<std::filesystem::path>& roots) const = 0;
};

// Walks the roots for `.lua`, `.toc`, `.xml` and `.orvanerc.json` files; the index stays empty.
std::shared_ptr<const WorkspaceIndexer> make_file_collecting_indexer();

}  // namespace orvane::server::lsp
