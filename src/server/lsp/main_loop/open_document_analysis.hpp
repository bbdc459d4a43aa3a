// Analysing an open document's text on the loop, with its declarations folded into the index.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "server/lsp/main_loop/state.hpp"
#include "server/lsp/rebuild/changed_lua_files.hpp"

namespace orvane::server::lsp {

// Parses `text` and, when `index` is set and the document has a path, folds its declarations
// into the workspace index (rebuilding the workspace globals when they changed); then
// analyses it against the state's workspace globals, so the analysis reads the document's own
// declarations as this text makes them. May throw; callers run it under a failure guard.
std::pair<std::shared_ptr<const DocumentAnalysis>, IndexUpdate> analyze_open_document(
    ServerState& state, const std::optional<std::filesystem::path>& path, const std::string& text, bool index);

// The open of a workspace Lua document: parses, folds the declarations into the index, and
// when nothing was rebuilt but the text differs from the one other analyses read for the file
// (line endings aside), drops the file's cross-file facts and marks its readers in `documents`
// dirty; pins the file's disk text, then analyses with the plug-ins. May throw.
std::pair<std::shared_ptr<const DocumentAnalysis>, IndexUpdate> open_lua_document(
    ServerState& state, OpenDocuments& documents, bool diagnostic_refresh,
    const std::optional<std::filesystem::path>& path, const std::string& text);

}  // namespace orvane::server::lsp
