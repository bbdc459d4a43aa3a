// Find-references over the workspace and the usages lenses' prefetch of its disk results.
#include "server/lsp/handlers/workspace_references.hpp"

#include <algorithm>

#include "engine/analysis/queries/access_paths/lookup_indexes.hpp"
#include "engine/analysis/queries/code_lens.hpp"
#include "engine/analysis/queries/highlights.hpp"
#include "platform/invariant.hpp"
#include "platform/memory_hooks.hpp"
#include "server/lsp/handshake.hpp"
#include "server/lsp/line_table.hpp"
#include "server/lsp/position_encoding.hpp"
#include "server/lsp/uri.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"
#include "workspace/analysis/file_analysis.hpp"
#include "workspace/globals/pre_resolved_globals.hpp"
#include "workspace/failure_isolation.hpp"
#include "workspace/worker_pool.hpp"

namespace orvane::server::lsp {

namespace queries = engine::analysis::queries;

namespace {

// Answers find-references from two sources: open documents are searched through the analysis they
// already hold, and other workspace files are read from disk, filtered by name, analysed in worker
// tasks and searched. A ReferenceKey describes the target in ids shared between files, so one key
// serves other documents, the disk search and the cache. Disk results are cached per key together
// with the state's generation. The lens prefetch fills that cache for a whole document in one
// batch. The cache mutex is held only around cache access, not during a search.
bool reference_word_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

// True for an empty name as well, so callers test for that separately. Bytes from 0x80 up count as
// word bytes, which keeps UTF-8 names in one piece.
bool plain_reference_word(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return reference_word_byte(static_cast<unsigned char>(c)); });
}

// Exactly "lua" after the last dot of the file name; a name whose only dot leads has none.
bool has_lua_extension(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  // Case matters: "Core.LUA" is refused, while "Core.test.lua" passes because only the last dot
  // counts.
  return name.substr(dot + 1) == "lua";
}

const engine::config::ConfigSet& references_config(const ServerState& state) {
  return state.config ? state.config->config_set() : workspace::ConfigView::empty_config_set();
}

// Prefers the workspace's globals, then the stubs alone, then an empty store, so an analysis can
// run before the workspace has been scanned.
workspace::StoreRef references_store(const ServerState& state) {
  if (state.workspace_globals) return state.workspace_globals;
  if (state.stub_store) return state.stub_store;
  return workspace::empty_store();
}

// Guards the dereferences of analysis, tree and file elsewhere; check it before handing a document
// to append_document_references.
bool has_analysis(const OpenDocument& document) {
  return document.analysis && document.analysis->tree && document.analysis->file;
}

// The store's counterpart of a file's target: shared ids are their own key.
std::optional<ReferenceKey> key_of_target(const engine::analysis::FileAnalysis& analysis,
                                          const queries::ReferenceTarget& target, bool include_declaration,
                                          bool for_rename) {
  const auto* symbol = target.as_symbol();
  // A target is either a symbol or a member, so the member is read without a test when there is no
  // symbol. Ids that are not global mean something only within this one analysis and must be
  // translated before another file can be searched. Without a counterpart there is no key, and the
  // search stays within the file.
  const bool shared = symbol ? symbol->symbol.is_global() : target.as_member()->table.is_global();
  if (shared) return ReferenceKey{target, include_declaration, for_rename};
  auto counterpart = queries::shared_reference_target(analysis, target);
  if (!counterpart) return std::nullopt;
  return ReferenceKey{std::move(*counterpart), include_declaration, for_rename};
}

void append_document_references(const OpenDocument& document, const std::string& uri,
                                const queries::ReferenceTarget& target, bool include_declaration, bool for_rename,
                                std::vector<Location>& out) {
  const auto ranges = queries::references_to(*document.analysis->file, *document.analysis->tree, target,
                                             include_declaration, for_rename);
  ranges_to_locations(utf8_positions(), out, uri, document.text, ranges);
}

}  // namespace

void ranges_to_locations(bool utf8, std::vector<Location>& out, const std::string& uri, std::string_view text,
                         const std::vector<syntax::TextRange>& ranges) {
  // Leaves before the line table is built, which would scan the text for nothing.
  if (ranges.empty()) return;
  const LineTable lines(text);
  for (const syntax::TextRange& range : ranges) {
    out.push_back(Location{uri, offsets_to_range(text, lines, range.start, range.end, utf8)});
  }
}

core::PathSet open_document_paths(const OpenDocuments& documents) {
  core::PathSet paths;
  for (const auto& [key, document] : documents) {
    // URIs that do not map to a file path are left out, as they cannot match a file on disk.
    if (auto path = uri_to_file_path(key)) paths.insert(std::move(*path));
  }
  return paths;
}

std::optional<ReferenceKey> reference_key_at(const OpenDocument& document, std::uint32_t offset) {
  if (!has_analysis(document)) return std::nullopt;
  const auto target = queries::symbol_ref_at(*document.analysis->file, *document.analysis->tree, offset);
  if (!target) return std::nullopt;
  // Both flags are false, so lens keys ask for references without the declaration. A request that
  // includes declarations uses a different key.
  return key_of_target(*document.analysis->file, *target, false, false);
}

// Hits are pairs of a key's index in keys and its locations in this file. An empty outcome means
// there was nothing to find or the file was passed over, while failed lists the keys whose answer
// is unknown because the analysis failed.
FileReferenceOutcome search_file_for_references(const std::filesystem::path& path,
                                                const std::vector<ReferenceKey>& keys, const KeyNameIndex& names,
                                                const ServerState& state, std::atomic<bool>& analysed_any) {
  FileReferenceOutcome outcome;
  // A file gone or unreadable since the scan simply has nothing to give.
  auto read = syntax::read_source_file(path);
  if (!read) return outcome;
  const std::string& text = read.value();
  if (workspace::starts_with_shebang(text)) return outcome;

  // Indexes into keys whose name occurs in the text. This cheap filter decides whether the file is
  // worth parsing at all.
  std::vector<std::size_t> candidates;
  for (const auto& [name, positions] : names) {
    // A name with other characters, such as a space, can never equal one of the words cut out
    // below, so it needs a substring search. An empty name would match every file and is skipped.
    if (name.empty() || plain_reference_word(name)) continue;
    if (text.find(name) != std::string::npos) candidates.insert(candidates.end(), positions.begin(), positions.end());
  }
  // One pass over the text serves all plain names, however many keys there are. From "foo.bar = 1"
  // it cuts "foo", "bar" and "1", so a key named "bar" matches and one named "ba" does not.
  for (std::size_t i = 0; i < text.size();) {
    if (!reference_word_byte(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && reference_word_byte(static_cast<unsigned char>(text[j]))) ++j;
    if (auto it = names.find(text.substr(i, j - i)); it != names.end()) {
      candidates.insert(candidates.end(), it->second.begin(), it->second.end());
    }
    i = j;
  }
  // A word adds its keys at each occurrence. With key 2 met three times and key 0 once, {2, 2, 0,
  // 2} becomes {0, 2}, so each key is searched once and its locations are not doubled.
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  if (candidates.empty()) return outcome;
  const auto uri = path_to_file_uri(path.string());
  if (!uri) return outcome;

  // Shared by all tasks and set before the analysis starts, so a failed analysis also leads to the
  // memory release in search_workspace_references.
  analysed_any.store(true);
  // A failure inside the guard gives an empty result here instead of ending the whole search.
  auto hits = workspace::run_isolated(workspace::IsolationPhase::analyzing(), path, [&] {
    auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
    const auto analysis = workspace::run_file_analysis(path, references_store(state), references_config(state), tree);
    const LineTable lines(text);
    const bool utf8 = utf8_positions();
    std::vector<std::pair<std::size_t, std::vector<Location>>> found;
    const queries::LookupIndexScope indexes(analysis);  // shared by every key of this file
    for (const std::size_t position : candidates) {
      const ReferenceKey& key = keys[position];
      const auto ranges = queries::references_to(analysis, *tree, key.target, key.include_declaration, key.for_rename);
      // The filter compared names only. A different symbol with the same name ends here without a
      // hit.
      if (ranges.empty()) continue;
      std::vector<Location> locations;
      locations.reserve(ranges.size());
      for (const auto& range : ranges) {
        locations.push_back(Location{*uri, offsets_to_range(text, lines, range.start, range.end, utf8)});
      }
      found.emplace_back(position, std::move(locations));
    }
    return found;
  });
  if (hits) {
    outcome.hits = std::move(*hits);
  } else {
    // The lambda only read candidates, so the list is still whole. All of them are marked, since
    // partial results are lost with the failure.
    outcome.failed = std::move(candidates);
  }
  return outcome;
}

// The result at index i belongs to keys[i], also when nothing was found; callers rely on the equal
// sizes. Files in skip are not read, so the caller has to cover them in some other way.
std::vector<KeyReferences> search_workspace_references(const std::vector<ReferenceKey>& keys,
                                                       const core::PathSet& skip, const ServerState& state) {
  std::vector<KeyReferences> results(keys.size());
  if (keys.empty()) return results;
  std::vector<std::filesystem::path> files;
  for (const auto& [path, globals] : state.globals_by_file) {
    if (has_lua_extension(path) && !skip.contains(path)) files.emplace_back(path);
  }
  KeyNameIndex names;
  // Several keys may share a name: keys 0 and 3 both named "Init" give {0, 3}, and a file
  // containing the word is then searched for both.
  for (std::size_t i = 0; i < keys.size(); ++i) names[keys[i].target.name()].push_back(i);

  std::atomic<bool> analysed_any{false};
  std::vector<std::size_t> order(files.size());
  // The tasks receive file numbers rather than paths, so each outcome carries its number back and
  // can be matched to its path even if others are missing.
  for (std::size_t f = 0; f < files.size(); ++f) order[f] = f;
  // Each task runs one file's whole analysis; a task whose failure escaped its guard gives
  // nothing, and the others stay matched to their files by index.
  auto outcomes = workspace::map_files(order, [&](const std::size_t& f) {
    return std::optional<std::pair<std::size_t, FileReferenceOutcome>>(
        std::in_place, f, search_file_for_references(files[f], keys, names, state, analysed_any));
  });
  // Skipped when the name filter ruled out every file, since no analysis memory was used then.
  if (analysed_any.load()) {
    workspace::release_worker_memory();
    platform::collect_memory();
  }
  for (auto& [f, outcome] : outcomes) {
    const std::string path = files[f].string();
    // Locations stay grouped by path so that a later reader of the cached result can drop the
    // files that are open by then.
    for (auto& [position, locations] : outcome.hits) results[position].hits.emplace_back(path, std::move(locations));
    if (outcome.failed) {
      for (const std::size_t position : *outcome.failed) results[position].unsearched.push_back(path);
    }
  }
  return results;
}

// Nothing means the document is not open, has no analysis, or has no symbol at the position.
// Otherwise the answer holds the locations found, plus in unsearched the paths that could not be
// searched, so a caller can tell a complete answer from a partial one.
std::optional<WorkspaceReferences> find_references_across_workspace(const std::string& uri, std::uint32_t line,
                                                                    std::uint32_t character, bool include_declaration,
                                                                    bool for_rename, const OpenDocuments& documents,
                                                                    ServerState& state) {
  const auto found = documents.find(uri);
  if (found == documents.end() || !has_analysis(found->second)) return std::nullopt;
  const OpenDocument& document = found->second;
  // Positions are read and written over the analysed text, also while edits wait.
  const std::uint32_t offset = position_to_offset(document.text, Position{line, character}, utf8_positions());
  const auto target = queries::symbol_ref_at(*document.analysis->file, *document.analysis->tree, offset);
  if (!target) return std::nullopt;

  WorkspaceReferences answer;
  // The requesting document is searched with its own target, before any translation, so file-local
  // symbols are found too.
  append_document_references(document, uri, *target, include_declaration, for_rename, answer.locations);
  const auto key = key_of_target(*document.analysis->file, *target, include_declaration, for_rename);
  // Without a shared key no other file can refer to the target, so the answer is already complete.
  if (!key) return answer;

  // Paths of open documents. Their editor text may differ from the file on disk, so disk results
  // for them must not enter the answer.
  core::PathSet skip;
  if (auto path = uri_to_file_path(uri)) skip.insert(std::move(*path));
  const std::string& name = key->target.name();
  for (const auto& [other_uri, other] : documents) {
    if (other_uri == uri || !is_generic_uri(other_uri)) continue;
    const auto path = uri_to_file_path(other_uri);
    if (path) skip.insert(*path);
    // A document whose text lacks the name cannot refer to it, which spares a walk of its tree.
    const bool mentions = other.text.find(name) != std::string::npos;
    // After a reset failure the document is listed whether or not its text mentions the name.
    // After the other kind it is listed only when the name occurs.
    if (other.analysis_failed == ANALYSIS_FAILED_RESET) {
      if (path) answer.unsearched.push_back(*path);
    } else if (other.analysis_failed == ANALYSIS_FAILED_SET) {
      if (path && mentions) answer.unsearched.push_back(*path);
    } else if (has_analysis(other) && mentions) {
      append_document_references(other, other_uri, key->target, include_declaration, for_rename, answer.locations);
    }
  }

  std::shared_ptr<const KeyReferences> disk;
  {
    std::lock_guard lock(state.references_cache.mutex());
    // The shared pointer keeps the result alive after the lock is released, even if the cache
    // replaces the entry in the meantime.
    disk = state.references_cache.get(*key, state.generation);
  }
  if (!disk) {
    // Runs without the lock, because it may analyse many files and would block other users of the
    // cache. The lock is taken again only to store the result.
    auto batch = search_workspace_references({*key}, skip, state);
    platform::invariant(batch.size() == 1, "one result per key");
    std::lock_guard lock(state.references_cache.mutex());
    disk = state.references_cache.insert(*key, std::move(batch.back()), state.generation);
  }
  for (const auto& [path, locations] : disk->hits) {
    // A cached result may come from a search with another skip set. If "B.lua" was closed then and
    // is open now, its disk hits are dropped here, as the loop over open documents already dealt
    // with it.
    if (!skip.contains(path)) answer.locations.insert(answer.locations.end(), locations.begin(), locations.end());
  }
  for (const auto& path : disk->unsearched) {
    if (!skip.contains(path)) answer.unsearched.push_back(path);
  }
  return answer;
}

// Gives only the locations. A caller that must know about unsearched files has to use
// find_references_across_workspace.
std::optional<std::vector<Location>> answer_references(const std::string& uri, std::uint32_t line,
                                                       std::uint32_t character, bool include_declaration,
                                                       bool for_rename, const OpenDocuments& documents,
                                                       ServerState& state) {
  auto found = find_references_across_workspace(uri, line, character, include_declaration, for_rename, documents, state);
  if (!found) return std::nullopt;
  return std::move(found->locations);
}

// Takes the offset of one lens but prepares the results for all lenses of the document, so the
// following ones find their disk results in the cache. Nothing is returned, and without a key at
// the offset nothing is searched.
void prefetch_lens_references(const std::string& uri, std::uint32_t offset, const OpenDocuments& documents,
                              ServerState& state) {
  const auto found = documents.find(uri);
  if (found == documents.end()) return;
  const OpenDocument& document = found->second;
  const auto key = reference_key_at(document, offset);
  if (!key) return;
  {
    std::lock_guard lock(state.references_cache.mutex());
    // A current entry for this lens ends the call before the other lenses are even collected.
    if (state.references_cache.get(*key, state.generation)) return;
  }
  if (!has_analysis(document)) return;
  std::vector<ReferenceKey> wanted;
  // Collected before the lock is taken, since finding each key queries the analysis. Lenses whose
  // name gives no shared key are left out.
  for (const auto& lens : queries::code_lens_targets(*document.analysis->file, *document.analysis->tree)) {
    // The lens counts the references of its Name token; the definition start names nothing.
    if (auto lens_key = reference_key_at(document, lens.name_offset)) wanted.push_back(std::move(*lens_key));
  }
  std::vector<ReferenceKey> missing;
  {
    std::lock_guard lock(state.references_cache.mutex());
    for (auto& lens_key : wanted) {
      if (state.references_cache.get(lens_key, state.generation)) continue;
      // Two lenses can lead to the same key, which is searched once. The list is scanned linearly,
      // so ReferenceKey needs only equality here.
      if (std::find(missing.begin(), missing.end(), lens_key) != missing.end()) continue;
      missing.push_back(std::move(lens_key));
    }
  }
  if (missing.empty()) return;
  // One search for all missing keys reads and analyses each file at most once instead of once per
  // lens. All open documents are skipped, as their references are taken from memory when a request
  // is answered.
  auto results = search_workspace_references(missing, open_document_paths(documents), state);
  // The loop below pairs missing[i] with results[i], so unequal sizes would store results under
  // the wrong key or read past the end.
  platform::invariant(results.size() == missing.size(), "one result per key");
  std::lock_guard lock(state.references_cache.mutex());
  for (std::size_t i = 0; i < missing.size(); ++i) {
    state.references_cache.insert(missing[i], std::move(results[i]), state.generation);
  }
}

}  // namespace orvane::server::lsp
