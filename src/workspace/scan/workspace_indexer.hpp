// Workspace file collection and the cross-file index, behind a narrow interface.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/annotations/created_globals.hpp"
#include "engine/annotations/scan_index.hpp"
#include "workspace/open_texts.hpp"
#include "workspace/scan/workspace_index.hpp"
#include "workspace/unreadable_files.hpp"

namespace orvane::workspace {

class ConfigView;

struct WorkspaceScan {
  std::vector<std::filesystem::path> lua_files;
  std::vector<std::filesystem::path> xml_files;     // UI XML files, read for their frames
  std::vector<std::filesystem::path> config_files;  // every `.orvanerc.json` met
  std::vector<std::filesystem::path> folders;       // every folder visited, parents first
};

// What building the workspace index tells start-up and the rescans.
struct WorkspaceIndexBuild {
  // Files that exist but could not be read, with the error text the user is shown.
  workspace::UnreadableMap unreadable_files;
  // Files the build covered.
  std::size_t files = 0;
  // The per-file tables; moved into the server state.
  workspace::WorkspaceIndex index;
  // The texts the tables were scanned from.
  workspace::PathTable<std::shared_ptr<const std::string>> texts;
};

// What the index build reads besides the files; all borrowed for the call.
struct IndexBuildInputs {
  const engine::annotations::StubScanIndex* stub_index = nullptr;
  const engine::annotations::GlobalCreators* global_creators = nullptr;
  // Open documents are scanned with the editor's text.
  std::shared_ptr<const workspace::OpenTexts> open_texts;
};

class WorkspaceIndexer {
 public:
  virtual ~WorkspaceIndexer() = default;
  virtual WorkspaceScan collect_workspace_files(const std::vector<std::filesystem::path>& roots) const = 0;
  // Reads and scans every collected file on the worker pool.
  virtual WorkspaceIndexBuild build_workspace_index(const WorkspaceScan& scan, const ConfigView* config,
                                                    const IndexBuildInputs& inputs) const = 0;
};

// Walks the roots for `.lua`, `.toc`, `.xml` and `.orvanerc.json` files; the index build only
// reads the files (finding the unreadable ones) and its tables stay empty.
std::shared_ptr<const WorkspaceIndexer> make_file_collecting_indexer();

// The same walk; the build reads and scans every Lua and XML file and fills the index.
std::shared_ptr<const WorkspaceIndexer> make_workspace_indexer();

}  // namespace orvane::workspace
