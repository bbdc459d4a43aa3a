// The text-document and workspace notifications on the open-document table.
#include <algorithm>
#include <mutex>
#include <span>

#include "platform/guard.hpp"
#include "platform/log.hpp"
#include "server/lsp/changed_files.hpp"
#include "server/lsp/config_problems.hpp"
#include "server/lsp/handlers/dispatch.hpp"
#include "server/lsp/handlers/document_diagnostics.hpp"
#include "server/lsp/handshake.hpp"
#include "server/lsp/main_loop/message_handling.hpp"
#include "server/lsp/main_loop/off_loop_analysis.hpp"
#include "server/lsp/main_loop/open_document_analysis.hpp"
#include "server/lsp/main_loop/workspace_rescan.hpp"
#include "server/lsp/main_loop/workspace_tables.hpp"
#include "server/lsp/stub_paths.hpp"
#include "server/lsp/workspace_membership.hpp"
#include "server/lsp/position_encoding.hpp"
#include "workspace/rebuild/change_tests.hpp"
#include "server/lsp/rebuild/changed_lua_files.hpp"
#include "server/lsp/rebuild/rebuild_cross_file_index.hpp"
#include "syntax/parser.hpp"

namespace orvane::server::lsp {
namespace {

// Applies the editor's notifications to the table of open documents and to the shared server
// state. Opening classifies a document and may analyse it; changes are kept as pending text beside
// the analysed one; closing hands the file back to its disk text. File and folder notifications
// either fold single Lua files into the index or rescan the workspace. The handlers share the
// open-document table, the open texts by path and the set of edited files, which opening clears,
// changing fills and closing consumes.
constexpr std::string_view HANDLERS_LOG_TARGET = "orvane_lsp::lsp::main_loop::handlers";

void set_open_text(LoopContext& ctx, const std::optional<std::filesystem::path>& path,
                   const std::string* text) {
  if (!path) return;
  // Held for the whole copy, so nobody who takes the same mutex sees a half-written text.
  std::unique_lock lock(ctx.state.open_texts->mutex);
  if (text) {
    // Assigned into the kept string: an edit then reuses its memory instead of fresh pages.
    std::string& kept = ctx.state.open_texts->texts[path->string()];
    if (kept.capacity() < text->size()) kept.reserve(text_capacity_for(text->size()));
    kept.assign(*text);
  } else {
    ctx.state.open_texts->texts.erase(path->string());
  }
}

void did_open(LoopContext& ctx, const Json& params) {
  const Json* item = params.is_object() && params.contains("textDocument") ? &params["textDocument"] : nullptr;
  if (!item || !item->is_object()) return;
  auto uri = item->value("uri", Json());
  auto language = item->value("languageId", Json());
  auto text = item->value("text", Json());
  // A missing key reads as null through the defaults above, so this one test covers absent fields
  // and wrong types, before anything is stored.
  if (!uri.is_string() || !language.is_string() || !text.is_string()) return;
  const std::string key = uri.get<std::string>();
  OpenDocument doc;
  doc.text = text.get<std::string>();
  doc.language_id = language.get<std::string>();
  doc.generation = ctx.state.generation;
  // A TOC document is parsed on the spot and gets no Lua analysis; its text is not entered in the
  // open texts either.
  if (doc.language_id == "toc") {
    doc.toc = engine::config::parse_toc(doc.text);
    ctx.open_documents[key] = std::move(doc);
    return;
  }
  if (doc.language_id != "lua" || doc.text.starts_with("#!")) {
    doc.plain = true;
    ctx.open_documents[key] = std::move(doc);
    return;
  }
  auto path = document_path(key);
  // Decided before the open text is registered, so a stub, or a definition file outside the
  // workspace or without a path, never enters that table. A definition file inside the workspace
  // continues below as an ordinary Lua document.
  if (is_stub_path(key) || (is_meta_text(doc.text) &&
                               (!path || !is_workspace_file(*path, ctx.state.scan.lua_files, ctx.state.roots,
                                                            ctx.state.config.get())))) {
    // Definition files outside the workspace: the result only fills a document without one.
    start_document_analysis(ctx, key, ctx.open_documents[key] = std::move(doc), false);
    return;
  }
  set_open_text(ctx, path, &doc.text);
  // Excluded documents have their text registered just above but are never analysed here; the flag
  // lets later edits through in did_change.
  if (is_excluded_document(key, ctx.state.config.get())) {
    doc.excluded = true;
    ctx.open_documents[key] = std::move(doc);
    return;
  }
  // Stored without an analysis and returned at once: no progress is shown and no diagnostics are
  // sent from here.
  if (analysed_off_loop(doc.text)) {
    start_document_analysis(ctx, key, ctx.open_documents[key] = std::move(doc), true);
    return;
  }
  std::optional<Json> token;
  if (ctx.flags.work_done_progress) {
    // Each open uses two counter values, so a token never equals a request id: with the counter at
    // 7, the token is 7, the create request has id 8 and the counter moves to 9.
    token = ctx.request_counter;
    ctx.connection.request(ctx.request_counter + 1, "window/workDoneProgress/create", {{"token", *token}});
    ctx.request_counter += 2;
    Json begin = {{"kind", "begin"}, {"title", "orvane_ls: Analyzing"}, {"cancellable", false}};
    if (auto name = uri_file_name(key)) begin["message"] = *name;
    ctx.connection.notify("$/progress", {{"token", *token}, {"value", begin}});
  }
  // The document enters the table only after this call, so the analysis gets its text as an
  // argument. A failure leaves `opened` empty and the document is stored as failed, instead of the
  // notification being lost.
  auto opened = run_quarantining(ctx.state, workspace::IsolationPhase::analyzing(), path, [&] {
    auto [analysis, update] =
        open_lua_document(ctx.state, ctx.open_documents, ctx.flags.diagnostic_refresh, path, doc.text);
    return std::make_pair(std::move(analysis), update.rebuilt);
  });
  // A freshly opened text counts as unedited, even if an earlier session of the same file left the
  // mark.
  if (path) ctx.state.edited_open_files.erase(path->string());
  bool rebuilt = false;
  if (opened) {
    doc.analysis = std::move(opened->first);
    rebuilt = opened->second;
  } else {
    doc.analysis_failed = ANALYSIS_FAILED_SET;
  }
  auto& stored = ctx.open_documents[key] = std::move(doc);
  if (rebuilt) {
    if (token) {
      ctx.connection.notify("$/progress", {{"token", *token},
                                           {"value", {{"kind", "report"}, {"message", "Rebuilding workspace..."},
                                                      {"cancellable", false}}}});
    }
    // The rebuild changed the index that the other analyses were made with, so those documents are
    // marked as out of date. This one was analysed as part of the rebuild and is left alone.
    for (auto& [other_key, other] : ctx.open_documents) {
      if (other_key != key && other.analysis) other.dirty = true;
    }
  }
  // Sent after a failed analysis as well, since each progress that began needs an end or the
  // client keeps showing it.
  if (token) {
    ctx.connection.notify("$/progress", {{"token", *token}, {"value", {{"kind", "end"}, {"message", "Ready"}}}});
  }
  // Clients without refresh support get the list pushed. The others pull, and need a prompt only
  // when the rebuild may have changed what other documents show.
  if (!ctx.flags.diagnostic_refresh) {
    publish_diagnostics(ctx, key, stored);
  } else if (rebuilt) {
    send_refresh_requests(ctx, false, false, false, true);
  }
}

void did_change(LoopContext& ctx, const Json& params) {
  if (!params.is_object()) return;
  auto td = params.value("textDocument", Json());
  if (!td.is_object() || !td.contains("uri") || !td["uri"].is_string()) return;
  const std::string key = td["uri"].get<std::string>();
  auto it = ctx.open_documents.find(key);
  // A change for a document that was never opened has no base text to apply to.
  if (it == ctx.open_documents.end()) return;
  OpenDocument& doc = it->second;
  if (!doc.is_toc()) {
    // A document in this state takes no more edits; opening it again replaces the whole entry.
    if (doc.analysis_failed == ANALYSIS_FAILED_RESET) return;
    // Scripts and other languages keep their text as opened.
    if (doc.analysis_failed == ANALYSIS_FAILED_CLEAR && !doc.analysis && doc.analysis_ticket == 0 && !doc.excluded) {
      // A document with a nonzero ticket does not end up here, so its edits are kept although it
      // has no analysis yet.
      return;
    }
  }
  // Edits that do not read are not guessed at: the document stays as it was.
  auto changes = content_changes_from_json(params.value("contentChanges", Json()));
  if (!changes) {
    platform::log_warn(HANDLERS_LOG_TARGET, "ignoring a didChange for {}: its content changes could not be read", key);
    return;
  }
  auto path = document_path(key);
  auto applied = workspace::run_isolated(workspace::IsolationPhase::applying_edit(), path, [&] {
    // Copies go into the call, and the document takes over text, lines and region only after it
    // has succeeded.
    std::optional<std::string> slot = doc.pending_text;
    ChangedRegion region = doc.edit_span;
    return apply_content_changes(std::move(*changes), slot, doc.text, doc.edit_lines, region, utf8_positions());
  });
  if (!applied) {
    doc.reset_after_failed_edit();
    // Clients that are pushed lists would otherwise keep showing records for a text the server no
    // longer follows.
    if (!ctx.flags.diagnostic_refresh) publish_diagnostic_list(ctx.connection, key, Json::array());
    return;
  }
  // No analysis refers to the text of an excluded document, so the new text replaces it directly,
  // with no pending text and no dirty mark.
  if (doc.excluded) {
    doc.text = std::move(applied->text);
    set_open_text(ctx, path, &doc.text);
    return;
  }
  // `doc.text` stays as analysed, because the analysis and the cached list refer to it. The region
  // and lines describe how `pending_text` differs from it.
  doc.edit_lines = applied->lines;
  doc.edit_span = applied->region;
  doc.pending_text = std::move(applied->text);
  doc.dirty = true;
  set_open_text(ctx, path, &*doc.pending_text);
  // did_close reads this mark to decide whether the disk text must be indexed again.
  if (path) ctx.state.edited_open_files.insert(path->string());
  // Pushes a provisional list at once, so records do not sit on the wrong lines until the next
  // analysis.
  if (!ctx.flags.diagnostic_refresh && !doc.is_toc()) {
    if (!doc.cached_diagnostics) {
      doc.cached_diagnostics =
          doc.analysis ? collect_document_diagnostics(ctx.state, key, doc.text, *doc.analysis) : Json::array();
    }
    // Only the copy is shifted. The cache keeps the analysed line numbers, because a second edit
    // would otherwise move records that had already moved.
    Json copy = *doc.cached_diagnostics;
    shift_diagnostics_for_edit(copy, *doc.edit_lines);
    if (doc.analysis && !is_stub_path(key) && !annotation_rules_only(*doc.analysis)) {
      merge_cross_file_diagnostics(copy, key, ctx.state, &doc.analysis->directives);
    }
    publish_diagnostic_list(ctx.connection, key, std::move(copy));
  }
}

// The closed document's own last list, while its text is the one it was analysed from.
std::optional<Json> retained_document_diagnostics(LoopContext& ctx, const std::string& key, OpenDocument& doc) {
  // Moving the list out is fine because the closed document is discarded after this.
  if (doc.cached_diagnostics) return std::move(*doc.cached_diagnostics);
  if (doc.analysis) return collect_document_diagnostics(ctx.state, key, doc.text, *doc.analysis);
  return std::nullopt;
}

// The disk tree the close re-indexed, analysed as any closed file; empty when that fails.
Json reindexed_file_diagnostics(LoopContext& ctx, const std::string& key,
                                std::shared_ptr<const syntax::SyntaxTree> tree) {
  // Taken before the tree is moved into the call below, so that text and tree stay a matching
  // pair.
  const std::string text(tree->source());
  auto analysis = analyze_closed_text(ctx.state, key, text, std::move(tree));
  if (!analysis) return Json::array();
  return collect_document_diagnostics(ctx.state, key, text, *analysis);
}

// What a closed file shows from now on: the disk's text when the close re-read it, else its
// last list while unedited, else the disk's text.
std::optional<Json> closed_document_diagnostics(LoopContext& ctx, const std::string& key,
                                                std::optional<OpenDocument>& closed,
                                                std::shared_ptr<const syntax::SyntaxTree> reindexed) {
  if (reindexed) return reindexed_file_diagnostics(ctx, key, std::move(reindexed));
  // A document that was not open and was not indexed again has nothing new to show, so its stored
  // list stays.
  if (!closed) return std::nullopt;
  // A dirty document's last list may describe edits that went away with it, or an older index, so
  // it is not reused.
  if (!closed->dirty) return retained_document_diagnostics(ctx, key, *closed);
  return disk_file_diagnostics(key, ctx);
}

// From now on the disk's text is the file's: fold it into the index unless the index already
// holds those declarations (an unedited document whose text matches the disk's). The disk
// tree when the file was rescanned from it.
std::shared_ptr<const syntax::SyntaxTree> reindex_closed_file(LoopContext& ctx, const std::filesystem::path& path, const std::string& key,
                         const OpenDocument& closed, bool edited) {
  // A failed analysis counts as analysed, so such a file is still handed back to its disk text.
  // Files absent from the index are left out of it.
  const bool analysed = closed.analysis || closed.analysis_failed != ANALYSIS_FAILED_CLEAR;
  if (!analysed || !ctx.state.globals_by_file.contains(path.string())) return nullptr;
  std::string disk = read_changed_file(path, ctx.state.unreadable_files);
  const std::uint64_t hash = workspace::hash_text_ignoring_line_endings(disk);
  const std::string& current = closed.current_text();
  if (!edited && hash == workspace::hash_text_ignoring_line_endings(current)) {
    // Equal hashes with different bytes mean the line endings differ. In "a\nb" the b is at byte
    // 2, in "a\r\nb" at byte 3, so the index is rebuilt from the disk tree to hold the right
    // offsets. Other documents are refreshed only if the declarations changed.
    if (disk != current) {
      auto tree = syntax::parser::parse(disk);
      if (rebuild_cross_file_index(ctx.state, path, tree).kind != workspace::WarmScope::Kind::Unchanged) {
        refresh_after_declaration_change(ctx.open_documents, ctx.state, ctx.flags.diagnostic_refresh);
      }
    }
    ctx.state.file_hashes[path.string()] = hash;
    return nullptr;
  }
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(disk));
  std::vector<ChangedLuaFile> files;
  // The tree is shared, not handed over: the caller analyses the same tree for the file's new
  // diagnostics.
  files.push_back(ChangedLuaFile{path, key, tree});
  rescan_after_changes(std::move(files), ctx.open_documents, ctx.state, ctx.flags.diagnostic_refresh);
  return tree;
}

void did_close(LoopContext& ctx, const Json& params) {
  auto uri = params.is_object() ? params.value("textDocument", Json()).value("uri", Json()) : Json();
  if (!uri.is_string()) return;
  const std::string key = uri.get<std::string>();
  std::optional<OpenDocument> closed;
  if (auto it = ctx.open_documents.find(key); it != ctx.open_documents.end()) {
    // Moved out before the entry is erased. The rescan below must no longer find the document
    // open, but its text is still needed for comparison with the disk.
    closed = std::move(it->second);
    ctx.open_documents.erase(it);
  }
  auto path = document_path(key);
  const bool stub = is_stub_path(key);
  // Its disk results were never searched while it was open.
  if (!stub && key.ends_with(".lua")) clear_references_cache(ctx.state);
  std::shared_ptr<const syntax::SyntaxTree> reindexed;
  if (path) {
    // The erase both clears the mark and tells whether it was set.
    const bool edited = ctx.state.edited_open_files.erase(path->string()) > 0;
    // Must come before the file is indexed again, or the editor's text would still stand in for
    // the disk's.
    set_open_text(ctx, path, nullptr);
    ctx.state.shared_texts_by_file.erase(path->string());
    ctx.state.crossfile_wanted = true;
    if (!stub && closed) reindexed = reindex_closed_file(ctx, *path, key, *closed, edited);
  }
  // Stubs leave only after the per-path state above has been cleaned up.
  if (stub) return;
  // Definition files from outside the workspace have no place in the workspace's list.
  if (closed && closed->analysis && annotation_rules_only(*closed->analysis) &&
      (!path || !is_workspace_file(*path, ctx.state.scan.lua_files, ctx.state.roots, ctx.state.config.get()))) {
    return;
  }
  auto list = closed_document_diagnostics(ctx, key, closed, std::move(reindexed));
  if (list && ctx.state.warm_results) {
    // An existing entry is replaced in place, which keeps one list per URI.
    auto& cache = *ctx.state.warm_results;
    auto entry = std::find_if(cache.begin(), cache.end(), [&](const auto& e) { return e.first == key; });
    if (entry != cache.end()) {
      entry->second = StoredDiagnostics(*list);
    } else {
      cache.emplace_back(key, StoredDiagnostics(*list));
    }
  }
  if (ctx.flags.diagnostic_refresh) send_refresh_requests(ctx, false, false, false, true);
}

// Rescans for the changed metadata files among `uris` (or when `force`), then records their hashes.
void rescan_for_changes(LoopContext& ctx, std::span<const std::string> uris, bool force) {
  auto changed = select_changed_metadata_files(uris, ctx.state.config.get(), ctx.state.known_file_hashes);
  // Without `force`, saving a file that is not changed metadata ends here.
  if (changed.empty() && !force) return;
  rescan_workspace_from_disk(ctx, changed);
}

// A change that is not a Lua or metadata file but may have added or removed workspace files:
// a folder now present, or one that held indexed files or configured roots.
bool is_structural_change(const LoopContext& ctx, const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return true;
  auto under = [&](const std::filesystem::path& file) {
    // For /w/a, the file /w/a/b.lua gives "b.lua" and is under it, while /w/c.lua gives "../c.lua"
    // and is not. The test is purely lexical, so it also works for a folder that has already been
    // deleted.
    auto rel = file.lexically_relative(path);
    return !rel.empty() && *rel.begin() != "..";
  };
  for (const auto& file : ctx.state.scan.lua_files) {
    if (under(file)) return true;
  }
  for (const auto& [file, globals] : ctx.state.globals_by_file) {
    if (under(file)) return true;
  }
  for (const auto& config : ctx.state.scan.config_files) {
    if (under(config)) return true;
  }
  return false;
}

bool ends_with_any(std::string_view text, std::initializer_list<std::string_view> suffixes) {
  for (auto suffix : suffixes) {
    if (text.ends_with(suffix)) return true;
  }
  return false;
}

// One more than the largest batch handled file by file: 32 collected files stay below it, and
// reaching 33 already proves the batch too large, so collecting can stop.
constexpr std::size_t kMaxIncrementalLuaChanges = 33;

// Up to 32 changed closed Lua files are folded into the index one by one; a 33rd, a changed
// configuration, XML or TOC file, or a folder change rescans the whole workspace instead.
void did_change_watched_files(LoopContext& ctx, const Json& params) {
  auto changes = params.is_object() ? params.value("changes", Json()) : Json();
  if (!changes.is_array()) return;
  std::vector<std::string> uris;
  // Entries without a string URI are skipped one by one. The kind of change is not read, so
  // created, changed and deleted files take the same way.
  for (const auto& change : changes) {
    auto uri = change.is_object() ? change.value("uri", Json()) : Json();
    if (uri.is_string()) uris.push_back(uri.get<std::string>());
  }
  if (std::any_of(uris.begin(), uris.end(),
                  [&](const std::string& uri) { return uri.ends_with(".lua") && !ctx.open_documents.contains(uri); })) {
    clear_references_cache(ctx.state);
  }
  // Open documents are compared by path and not by URI, because one file can be written as
  // different URIs.
  std::vector<std::filesystem::path> open_paths;
  for (const auto& [key, doc] : ctx.open_documents) {
    if (auto path = document_path(key)) open_paths.push_back(*path);
  }
  auto is_open = [&](const std::filesystem::path& path) {
    return std::any_of(open_paths.begin(), open_paths.end(), [&](const auto& p) { return same_path(p, path); });
  };
  // Closed Lua files of the workspace, each once; collecting stops at the limit.
  std::vector<std::pair<std::string, std::filesystem::path>> closed_lua;
  for (const auto& uri : uris) {
    if (closed_lua.size() >= kMaxIncrementalLuaChanges) break;
    if (!uri.ends_with(".lua")) continue;
    auto path = document_path(uri);
    // An open file is represented by the editor's text, so a change on disk does not touch it
    // here.
    if (!path || is_open(*path)) continue;
    if (!is_workspace_file(*path, ctx.state.scan.lua_files, ctx.state.roots, ctx.state.config.get())) continue;
    if (std::any_of(closed_lua.begin(), closed_lua.end(), [&](const auto& c) { return same_path(c.second, *path); })) {
      continue;
    }
    closed_lua.emplace_back(uri, *path);
  }
  bool structural = false;
  for (const auto& uri : uris) {
    // Files with these endings are covered by the Lua list above or the metadata selection below;
    // only the rest, such as folders, need the costlier structural test.
    if (ends_with_any(uri, {".orvanerc.json", ".xml", ".toc", ".lua"})) continue;
    auto path = document_path(uri);
    if (path && is_structural_change(ctx, *path)) {
      structural = true;
      break;
    }
  }
  auto triggers = select_changed_metadata_files(uris, ctx.state.config.get(), ctx.state.known_file_hashes);
  // A full rescan reads the collected Lua files as well, so they are not folded in separately.
  if (structural || !triggers.empty() || closed_lua.size() >= kMaxIncrementalLuaChanges) {
    rescan_workspace_from_disk(ctx, triggers);
    return;
  }
  std::vector<ChangedLuaFile> inputs;
  for (auto& [uri, path] : closed_lua) {
    if (auto input = reparse_changed_file(ctx.state, path, uri)) inputs.push_back(std::move(*input));
  }
  // The files go in together, so a batch of ten causes one rescan and not ten.
  if (!inputs.empty()) {
    rescan_after_changes(std::move(inputs), ctx.open_documents, ctx.state, ctx.flags.diagnostic_refresh);
  }
}

void did_change_workspace_folders(LoopContext& ctx, const Json& params) {
  auto event = params.is_object() ? params.value("event", Json()) : Json();
  if (!event.is_object()) return;
  auto& folders = ctx.state.workspace_folders;
  // Removals come before additions, so a folder named in both lists ends up present.
  for (const auto& removed : event.value("removed", Json::array())) {
    auto path = removed.is_object() ? document_path(removed.value("uri", std::string())) : std::nullopt;
    if (!path) continue;
    std::erase_if(folders, [&](const auto& f) { return same_path(f, *path); });
  }
  for (const auto& added : event.value("added", Json::array())) {
    auto path = added.is_object() ? document_path(added.value("uri", std::string())) : std::nullopt;
    if (!path) continue;
    bool have = false;
    for (const auto& f : folders) have = have || same_path(f, *path);
    if (!have) folders.push_back(*path);
  }
  // `workspace_folders` keeps each folder the client named, and the roots are derived from it
  // anew. With /w and /w/sub open, removing /w can thus leave /w/sub as a root.
  auto roots = drop_nested_roots(folders);
  // Compared pairwise, so a new order counts as a change; the first root becomes the primary one.
  bool same = roots.size() == ctx.state.roots.size();
  for (std::size_t i = 0; same && i < roots.size(); ++i) same = same_path(roots[i], ctx.state.roots[i]);
  if (same) return;
  std::string list;
  for (const auto& r : roots) list += (list.empty() ? "\"" : ", \"") + r.string() + "\"";
  platform::log_info(HANDLERS_LOG_TARGET, "workspace folders changed; scanning [{}]", list);
  // The roots must be in place before the rescan at the end, which works on this state.
  ctx.state.roots = roots;
  ctx.state.primary_root = roots.empty() ? std::nullopt : std::optional(roots.front());
  if (ctx.state.watcher) ctx.state.watcher->set_watched_folders(roots);
  // Also when the last folder went: the documents then lose what the index gave them.
  rescan_workspace_and_publish(ctx, std::nullopt, {});
}

}  // namespace

void rescan_workspace_from_disk(LoopContext& ctx, const std::vector<ChangedFile>& triggers) {
  // Without roots there is nothing to read. The folder handler goes past this test by calling the
  // rescan itself, so that losing the last folder still takes effect.
  if (ctx.state.roots.empty()) return;
  rescan_workspace_and_publish(ctx, std::nullopt, triggers);
}

// Methods without a branch are ignored without a reply, as the protocol allows no answer to a
// notification.
void dispatch_notification(LoopContext& ctx, const std::string& method, const Json& params) {
  if (method == "textDocument/didOpen") {
    did_open(ctx, params);
  } else if (method == "textDocument/didChange") {
    did_change(ctx, params);
  } else if (method == "textDocument/didClose") {
    did_close(ctx, params);
  } else if (method == "textDocument/didSave") {
    auto uri = params.is_object() ? params.value("textDocument", Json()).value("uri", Json()) : Json();
    // The span points at the string inside `uri` without copying it, so `uri` has to outlive the
    // call.
    if (uri.is_string()) rescan_for_changes(ctx, std::span(&uri.get_ref<const std::string&>(), 1), false);
  } else if (method == "workspace/didChangeWatchedFiles") {
    did_change_watched_files(ctx, params);
  } else if (method == "workspace/didChangeWorkspaceFolders") {
    did_change_workspace_folders(ctx, params);
  }
}

}  // namespace orvane::server::lsp
