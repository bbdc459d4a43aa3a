// WorkspaceClassScan: what the one-shot scan of the command-line tools learns about a workspace.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/annotations/external_global.hpp"

namespace orvane::server::lsp {

// A workspace file the scan could not read, with the reason as the platform words it.
struct UnreadableFile {
  std::filesystem::path path;
  std::string error;
};

struct WorkspaceClassScan {
  // The workspace's globals, in scan order.
  std::vector<engine::annotations::ExternalGlobal> globals;
  // The configuration's unreadable files first, then the Lua files', then the XML files'.
  std::vector<UnreadableFile> unreadable;
};

}  // namespace orvane::server::lsp
