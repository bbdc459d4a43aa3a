// Where the game-API stub files are written for the editor, and whether a document is one.
#pragma once

#include <filesystem>
#include <string_view>

namespace orvane::server::lsp {

// `ORVANE_LS_STUB_DIR`, else "orvane-ls-stubs" in the temporary folder; then the version folder.
std::filesystem::path stub_files_folder();

// The URI names a file inside the stub folder.
bool is_stub_path(std::string_view uri);

// One of the first five lines, trimmed, is "---@meta" or begins with "---@meta ".
bool is_meta_text(std::string_view text);

}  // namespace orvane::server::lsp
