// Analysing an open document's text on the loop, with its declarations folded into the index.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "server/lsp/main_loop/state.hpp"

namespace orvane::server::lsp {

// Parses `text` and, when `index` is set and the document has a path, folds its declarations
// into the workspace index (rebuilding the workspace globals when they changed); then
// analyses it against the state's workspace globals, so the analysis reads the document's own
// declarations as this text makes them. May throw; callers run it under a failure guard.
std::pair<std::shared_ptr<const DocumentAnalysis>, IndexUpdate> analyze_open_document(
    ServerState& state, const std::optional<std::filesystem::path>& path, const std::string& text, bool index);

}  // namespace orvane::server::lsp
