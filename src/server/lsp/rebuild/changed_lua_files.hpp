// Bringing the index, the workspace globals and the open documents up to date after Lua files
// changed on disk.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "syntax/tree.hpp"
#include "workspace/unreadable_files.hpp"

namespace orvane::server::lsp {

struct ServerState;
struct OpenDocument;
using OpenDocuments = std::unordered_map<std::string, OpenDocument>;

// One changed file ready for the rebuild; the tree owns the new text.
struct ChangedLuaFile {
  std::filesystem::path path;
  std::string uri;
  std::shared_ptr<const syntax::SyntaxTree> tree;
};

// The file's text; empty when it is missing, unreadable or a "#!" script. An unreadable file's
// failure goes into `unreadable` (a missing or readable file leaves it).
std::string read_changed_file(const std::filesystem::path& path, workspace::UnreadableMap& unreadable);

// Reads and parses a changed file; nothing when its text is the one the index last saw (line
// endings aside), or when it is empty and the index never knew the file.
std::optional<ChangedLuaFile> reparse_changed_file(ServerState& state, const std::filesystem::path& path,
                                                   std::string uri);

// Rebuilds the index for each file in order, records the hashes of the files whose entries now
// follow their text, then refreshes what depends on the index.
void rescan_after_changes(std::vector<ChangedLuaFile> files, OpenDocuments& documents, ServerState& state,
                          bool diagnostic_refresh);

// Declarations changed: new workspace globals, every analysed open document re-analysed.
void refresh_after_declaration_change(OpenDocuments& documents, ServerState& state, bool diagnostic_refresh);

// No declaration changed: drop the files' cached cross-file facts, re-analyse the open documents
// that read them, and leave the display texts to the display refresh.
void note_content_only_changes(const std::vector<std::filesystem::path>& paths, OpenDocuments& documents,
                               ServerState& state, bool diagnostic_refresh);

}  // namespace orvane::server::lsp
