// Whether a document is one of the game-API stub files, and whether a text is a
// `---@meta` definition file.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace orvane::server::lsp {

// The folders that count as stub folders besides the version folder of the stub
// files on disk: the source tree's `stubs/` of this build and the stubs folder next to
// the executable, in canonical form; built once, on first use.
const std::vector<std::filesystem::path>& stub_dir_candidates();

// The URI names a file inside a stub folder (compared as written, then canonical).
bool is_stub_path(std::string_view uri);

// One of the first five lines, trimmed, is "---@meta" or begins with "---@meta ".
bool is_meta_text(std::string_view text);

}  // namespace orvane::server::lsp
