// WorkspaceFiles: the Lua and UI XML files of a workspace, in the order the walk found them.
#pragma once

#include <filesystem>
#include <vector>

namespace orvane::server::lsp {

struct WorkspaceFiles {
  std::vector<std::filesystem::path> lua_files;
  std::vector<std::filesystem::path> xml_files;
};

}  // namespace orvane::server::lsp
