// Folding one file's new text into the workspace index: re-scan it alone, replace its entries
// and tell the caller how far the change reaches.
#pragma once

#include <filesystem>
#include <optional>

#include "workspace/background/warm_scope.hpp"
#include "syntax/tree.hpp"

namespace orvane::server::lsp {

struct ServerState;

// `Unchanged` when nothing other files see changed (or the file is not indexed, or its scan
// failed: then nothing is touched); `Incremental` with the names whose records changed when
// only globals, classes or aliases did; `Full` when the file's code-made classes, self fields,
// callback receivers or events changed. A display-text change alone sets
// `display_refresh_wanted`.
workspace::WarmScope rebuild_cross_file_index(ServerState& state, const std::filesystem::path& path,
                                   const syntax::SyntaxTree& tree);

struct FileRebuild {
  workspace::WarmScope scope;
  // The declaration scans ran and the file's entries now follow the text; false for a file
  // outside the index or a failed scan, whose entries are as they were.
  bool declarations_stored = false;
};

// Whether the file's declarations as `tree` makes them are those the index holds for `path`
// (a file the index lacks holds none); nothing is written. None when the scan failed.
std::optional<bool> declarations_match_index(const ServerState& state, const std::filesystem::path& path,
                                             const syntax::SyntaxTree& tree);

// The same, telling also whether the file's entries were replaced.
FileRebuild rebuild_file_index(ServerState& state, const std::filesystem::path& path, const syntax::SyntaxTree& tree);

}  // namespace orvane::server::lsp
