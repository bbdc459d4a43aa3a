// Find-references over the workspace: the request document, the other open documents, then
// the closed Lua files of the index, whose results the references cache keeps.
#pragma once

#include <cstdint>
#include <optional>
#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/path_key.hpp"
#include "server/lsp/handlers/references_cache.hpp"
#include "server/lsp/main_loop/state.hpp"

namespace orvane::server::lsp {

using OpenDocuments = std::unordered_map<std::string, OpenDocument>;

struct WorkspaceReferences {
  std::vector<Location> locations;
  // Files that could hold the name but were not searched (rename refuses then).
  std::vector<std::string> unsearched;
};

// The locations only; nothing when the document or the target is missing.
std::optional<std::vector<Location>> answer_references(const std::string& uri, std::uint32_t line,
                                                       std::uint32_t character, bool include_declaration,
                                                       bool for_rename, const OpenDocuments& documents,
                                                       ServerState& state);

// The request document's ranges, then the other open documents' in map order, then the closed
// files' in search order; no sorting, no merging.
std::optional<WorkspaceReferences> find_references_across_workspace(const std::string& uri, std::uint32_t line,
                                                                    std::uint32_t character, bool include_declaration,
                                                                    bool for_rename, const OpenDocuments& documents,
                                                                    ServerState& state);

// Fills the cache for every code-lens target of the document in one pass over the workspace.
void prefetch_lens_references(const std::string& uri, std::uint32_t offset, const OpenDocuments& documents,
                              ServerState& state);

// The key (flags false) of the target at the offset; none for a local or a target the shared
// store does not hold.
std::optional<ReferenceKey> reference_key_at(const OpenDocument& document, std::uint32_t offset);

// One result per key, in key order, over the index's Lua files outside `skip`.
std::vector<KeyReferences> search_workspace_references(const std::vector<ReferenceKey>& keys,
                                                       const core::PathSet& skip, const ServerState& state);

// What one closed file gives a pass.
struct FileReferenceOutcome {
  // (key position, locations) for the keys with references.
  std::vector<std::pair<std::size_t, std::vector<Location>>> hits;
  // Set when the analysis failed: the candidate key positions.
  std::optional<std::vector<std::size_t>> failed;
};
using KeyNameIndex = std::unordered_map<std::string, std::vector<std::size_t>>;
FileReferenceOutcome search_file_for_references(const std::filesystem::path& path,
                                                const std::vector<ReferenceKey>& keys, const KeyNameIndex& names,
                                                const ServerState& state, std::atomic<bool>& analysed_any);

// Appends one location per byte range, in order, over one line table of `text`.
void ranges_to_locations(bool utf8, std::vector<Location>& out, const std::string& uri, std::string_view text,
                         const std::vector<syntax::TextRange>& ranges);

// The file paths of the open documents whose keys are file URIs with a path.
core::PathSet open_document_paths(const OpenDocuments& documents);

}  // namespace orvane::server::lsp
