// Folding an analysed open document's declarations into the workspace index.
#pragma once

#include <filesystem>

#include "server/lsp/seams/workspace_upkeep.hpp"

namespace orvane::server::lsp {

// The incremental rebuild for the document's tree; when declarations changed, new workspace
// globals follow at once so the next analyses see them.
IndexUpdate update_open_file_index(ServerState& state, const std::filesystem::path& path,
                                   const DocumentAnalysis& analysis);

}  // namespace orvane::server::lsp
