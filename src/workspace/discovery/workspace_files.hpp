// WorkspaceFiles: the Lua and UI XML files of a workspace, in the order the walk found them.
#pragma once

#include <filesystem>
#include <vector>

#include "workspace/discovery/walk_report.hpp"

namespace orvane::workspace {

struct WorkspaceFiles {
  std::vector<std::filesystem::path> lua_files;
  std::vector<std::filesystem::path> xml_files;
  // The links the walks did not follow and the folders they could not list.
  WalkReport passed_over;
};

}  // namespace orvane::workspace
