// The rebuild after file changes: hashes skip files whose text did not really change, and the
// combined outcome chooses between new workspace globals and the cheaper content-only path.
#include "server/lsp/rebuild/changed_lua_files.hpp"

#include <algorithm>

#include "engine/analysis/deferred/deferred_state.hpp"
#include "workspace/rebuild/change_tests.hpp"
#include "server/lsp/main_loop/state.hpp"
#include "server/lsp/rebuild/rebuild_cross_file_index.hpp"
#include "syntax/parser.hpp"

namespace orvane::server::lsp {

// Brings the index, the workspace globals and the open documents in line with changed files.
// reparse_changed_file turns one path into a parsed file or drops it; rescan_after_changes
// rebuilds the index entries of the rest and merges their outcomes into one scope. An Unchanged
// scope leads to note_content_only_changes, any other to refresh_after_declaration_change. Both
// only mark documents dirty and, when asked, set deferred_full_warm; neither analyses anything
// itself.
std::string read_changed_file(const std::filesystem::path& path, workspace::UnreadableMap& unreadable) {
  auto read = workspace::read_workspace_file_text(path);
  if (auto* bad = std::get_if<workspace::FileUnreadable>(&read)) {
    unreadable[path] = std::move(bad->error);
    return {};
  }
  unreadable.erase(path);
  if (std::holds_alternative<workspace::FileMissing>(read)) return {};
  std::string text = std::move(std::get<std::string>(read));
  if (text.starts_with("#!")) return {};
  return text;
}

std::optional<ChangedLuaFile> reparse_changed_file(ServerState& state, const std::filesystem::path& path,
                                                   std::string uri) {
  std::string text = read_changed_file(path, state.unreadable_files);
  const std::string key = path.string();
  // Compared before parsing, with the same hash that rescan_after_changes stores. A file saved
  // again with CRLF in place of LF stops here.
  if (auto it = state.file_hashes.find(key);
      it != state.file_hashes.end() && it->second == workspace::hash_text_ignoring_line_endings(text)) {
    return std::nullopt;
  }
  // Empty text for a file the index knows goes on: parsing it gives an empty tree, and the rebuild
  // then works from a file without declarations. That is how a deleted file, or one that became a
  // "#!" script, is handled.
  if (text.empty() && !state.globals_by_file.contains(key)) return std::nullopt;
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
  return ChangedLuaFile{path, std::move(uri), std::move(tree)};
}

void rescan_after_changes(std::vector<ChangedLuaFile> files, OpenDocuments& documents, ServerState& state,
                          bool diagnostic_refresh) {
  workspace::WarmScope outcome;
  for (const auto& file : files) {
    auto rebuilt = rebuild_file_index(state, file.path, *file.tree);
    // Merging first means one refresh for the whole batch instead of one per file.
    outcome = workspace::WarmScope::merge(std::move(outcome), std::move(rebuilt.scope));
    // A file whose rebuild stopped keeps its old entries: an identical later change must not
    // be skipped as already seen.
    if (rebuilt.declarations_stored) {
      // Hashing the tree's own text records what was indexed, even if the file on disk has changed
      // again since it was read.
      state.file_hashes[file.path.string()] = workspace::hash_text_ignoring_line_endings(file.tree->source());
    }
  }
  if (outcome.kind == workspace::WarmScope::Kind::Unchanged) {
    std::vector<std::filesystem::path> paths;
    paths.reserve(files.size());
    for (const auto& file : files) paths.push_back(file.path);
    note_content_only_changes(paths, documents, state, diagnostic_refresh);
    return;
  }
  // Every open document is re-analysed after a change on disk, not only the changed names' users.
  refresh_after_declaration_change(documents, state, diagnostic_refresh);
}

void refresh_after_declaration_change(OpenDocuments& documents, ServerState& state, bool diagnostic_refresh) {
  state.rebuild_workspace_globals();
  for (auto& [key, doc] : documents) {
    // A document without an analysis has no earlier result to renew, so its flag is left as it is.
    if (doc.analysis) doc.dirty = true;
  }
  if (diagnostic_refresh) state.deferred_full_warm = true;
}

void note_content_only_changes(const std::vector<std::filesystem::path>& paths, OpenDocuments& documents,
                               ServerState& state, bool diagnostic_refresh) {
  auto deferred = state.workspace_globals ? state.workspace_globals->deferred_state.get() : nullptr;
  for (const auto& path : paths) {
    // The globals object is kept on this path, so facts it cached about the file must be dropped
    // one by one. Without globals there is no such cache, and only the display path is noted.
    if (deferred) deferred->invalidate_file(path.string());
    state.display_refresh_paths.insert(path.string());
  }
  for (auto& [key, doc] : documents) {
    if (!doc.analysis || doc.analysis->files_read.empty()) continue;
    const auto& read = doc.analysis->files_read;
    const bool depends = std::any_of(paths.begin(), paths.end(), [&](const auto& path) {
      // Paths are compared as strings, so files_read must spell a path exactly as path.string()
      // does for a match.
      return std::find(read.begin(), read.end(), path.string()) != read.end();
    });
    if (depends) doc.dirty = true;
  }
  // Runs even when no open document read the changed files.
  state.bump_generation();
  if (diagnostic_refresh) state.deferred_full_warm = true;
}

}  // namespace orvane::server::lsp
