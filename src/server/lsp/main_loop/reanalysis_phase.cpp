// The reanalysis phase: dirty open documents brought up to date once the edits are quiet.
#include "server/lsp/main_loop/reanalysis_phase.hpp"

#include <algorithm>

#include <tbb/parallel_for.h>

#include "platform/duration_text.hpp"
#include "platform/log.hpp"
#include "server/lsp/handlers/document_diagnostics.hpp"
#include "server/lsp/main_loop/message_handling.hpp"
#include "server/lsp/main_loop/off_loop_analysis.hpp"
#include "server/lsp/main_loop/open_document_analysis.hpp"
#include "server/lsp/rebuild/rebuild_cross_file_index.hpp"
#include "server/lsp/stub_paths.hpp"
#include "syntax/parser.hpp"
#include "workspace/watchdog.hpp"
#include "workspace/worker_pool.hpp"

namespace orvane::server::lsp {
namespace {

// Brings dirty open documents up to date on the loop's thread, with the heavy analysis spread over
// the worker pool where that is possible. The phase takes a sorted list of dirty keys and tries
// them in batches; when a batch declines or the generation moves, it walks the same list one
// document at a time. Both roads end in the same install or settle step, which takes in the
// pending text and clears the dirty flag, so a document already handled is skipped on the second
// walk. Queued messages are drained between steps, so documents are looked up by key again after
// each drain.
constexpr std::string_view REANALYSIS_LOG_TARGET = "orvane_lsp::lsp::main_loop";

// Makes the newest text the current one and drops what described the older text: edit lines, edit
// span and cached diagnostics. The exchange leaves pending_text empty; a plain move out of the
// optional would leave it engaged, and the document would look edited again on the next pass.
void take_pending_text(OpenDocument& doc) {
  if (doc.pending_text) doc.text = std::move(*std::exchange(doc.pending_text, std::nullopt));
  doc.dirty = false;
  doc.declarations_pending = false;
  doc.edit_lines.reset();
  doc.edit_span = ChangedRegion{};
  doc.cached_diagnostics.reset();
}

// Puts the document back with its newest text, analysed (or failed).
void install(LoopContext& ctx, OpenDocument& doc, std::shared_ptr<const DocumentAnalysis> analysis) {
  // The text is taken in first, so text and analysis change together. The generation is read from
  // the state at this point, after the analysis ran, so a rebuild made on the way is already
  // counted in the stamp.
  take_pending_text(doc);
  doc.generation = ctx.state.generation;
  doc.analysis_ticket = 0;
  doc.excluded = false;
  // Must be decided before the move below, which leaves the local pointer null. A null analysis is
  // how callers report a failed run.
  doc.analysis_failed = analysis ? ANALYSIS_FAILED_CLEAR : ANALYSIS_FAILED_SET;
  doc.analysis = std::move(analysis);
}

// Documents that need no Lua analysis: TOC manifests, other languages and excluded paths.
bool settle_without_analysis(LoopContext& ctx, OpenDocument& doc, const std::optional<std::filesystem::path>& path) {
  if (doc.is_toc()) {
    // Taken in before parsing, so the manifest is parsed from the newest text and not from the one
    // before the edit.
    take_pending_text(doc);
    doc.toc = engine::config::parse_toc(doc.text);
    doc.analysis.reset();
    doc.excluded = false;
    doc.analysis_failed = ANALYSIS_FAILED_CLEAR;
    return true;
  }
  if (doc.plain) {
    take_pending_text(doc);
    return true;
  }
  if (path && ctx.state.config && ctx.state.config->is_excluded_path(*path)) {
    take_pending_text(doc);
    // An analysis made before the path became excluded would otherwise stay and keep answering for
    // the file.
    doc.analysis.reset();
    doc.excluded = true;
    return true;
  }
  return false;
}

// The declarations of one file changed: the other analysed documents read stale facts now.
void mark_other_analysed_dirty(LoopContext& ctx, const std::string& key) {
  for (auto& [other_key, other] : ctx.open_documents) {
    // Documents without an analysis hold no facts that could be stale, so they are left alone.
    // Those marked here are visited in this phase only if their key comes later in its list; the
    // others stay dirty after it.
    if (other_key != key && other.analysis) other.dirty = true;
  }
}

// A file that failed before now analyses: documents that read it are stale.
void follow_recovered_file(LoopContext& ctx, const std::string& key, const std::filesystem::path& path) {
  ctx.state.display_refresh_paths.insert(path.string());
  bool marked = false;
  for (auto& [other_key, other] : ctx.open_documents) {
    if (other_key == key || !other.analysis) continue;
    const auto& read = other.analysis->files_read;
    // Only documents whose last analysis lists this file among those it read are affected, which
    // keeps the recovery of one file from re-analysing everything open.
    if (std::find(read.begin(), read.end(), path.string()) == read.end()) continue;
    other.dirty = true;
    marked = true;
  }
  // Without the bump the marking would be lost: a marked document with unchanged text and an equal
  // generation is taken as current in reanalyze_one and merely has its flag cleared. With
  // documents stamped 12 and the state moved to 13, the comparison fails and they are analysed
  // again.
  if (marked) ctx.state.bump_generation();
}

// Collected over one run of the phase: the progress token, if the client shows progress, and the
// merged scope of the declaration changes, which decides the single warm-up at the end.
struct PhaseProgress {
  std::optional<Json> token;
  workspace::WarmScope scope;
  bool index_changed = false;
};

// One document on the loop's thread: analysis, index update and what follows from them.
void reanalyze_one(LoopContext& ctx, const std::string& key, PhaseProgress& phase) {
  auto it = ctx.open_documents.find(key);
  // The key list was made before messages were drained, so the document may have been closed, or
  // handled by an earlier batch, by now. One with an analysis in flight is left to that analysis.
  if (it == ctx.open_documents.end() || !it->second.dirty || it->second.analysis_in_flight) return;
  OpenDocument& doc = it->second;
  auto path = document_path(key);
  // The quarantine entry is lifted before the new attempt, and its former presence is remembered.
  // A true value implies that path is set, which is what allows the dereference in the recovery
  // branch further down.
  const bool was_quarantined = path && ctx.state.quarantined.erase(path->string()) > 0;
  if (doc.is_toc()) {
    settle_without_analysis(ctx, doc, path);
    return;
  }
  workspace::set_watchdog_activity("phase4 analyze " + key);
  if (settle_without_analysis(ctx, doc, path)) {
    workspace::clear_watchdog_activity();
    return;
  }
  const bool text_new = doc.pending_text.has_value();
  // All four conditions are needed: an edit, declarations not yet folded in, a missing analysis or
  // a moved generation would each make the existing result out of date.
  if (!text_new && !doc.declarations_pending && doc.analysis && doc.generation == ctx.state.generation) {
    // Nothing it depends on moved: the analysis it has still holds.
    doc.dirty = false;
    workspace::clear_watchdog_activity();
    return;
  }
  if (analysed_off_loop(doc.current_text())) {
    start_document_analysis(ctx, key, doc, true);
    workspace::clear_watchdog_activity();
    return;
  }
  // Stub files are analysed like other Lua text, but their declarations are not folded into the
  // workspace index.
  const bool stub = is_stub_path(key);
  auto outcome = run_quarantining(ctx.state, workspace::IsolationPhase::analyzing(), path,
                                  [&] { return analyze_open_document(ctx.state, path, doc.current_text(), !stub); });
  if (!outcome) {
    install(ctx, doc, nullptr);
    workspace::clear_watchdog_activity();
    return;
  }
  install(ctx, doc, std::move(outcome->first));
  IndexUpdate& update = outcome->second;
  if (update.scope.kind != workspace::WarmScope::Kind::Unchanged) {
    // The scope is merged and not replaced, because several documents of one run may change
    // declarations and the warm-up has to cover them together.
    phase.scope = workspace::WarmScope::merge(std::move(phase.scope), std::move(update.scope));
    if (phase.token) {
      send_progress(ctx, *phase.token, {{"kind", "report"}, {"message", "Rebuilding workspace..."}, {"cancellable", false}});
    }
    mark_other_analysed_dirty(ctx, key);
    phase.index_changed = true;
  } else if (was_quarantined) {
    follow_recovered_file(ctx, key, *path);
  }
  workspace::clear_watchdog_activity();
}

// Declaration changes of the phase lead to one warm-up (or join the one queued).
void warm_after_declaration_changes(LoopContext& ctx, const PhaseProgress& phase) {
  if (!phase.index_changed || !ctx.flags.diagnostic_refresh || ctx.state.scan.lua_files.empty()) return;
  if (ctx.state.warm_in_flight) {
    // A warm-up is already running, so this scope waits in pending_warm, merged with what is
    // queued there, and no second one is started beside it.
    ctx.pending_warm = ctx.pending_warm ? workspace::WarmScope::merge(std::move(*ctx.pending_warm), phase.scope) : phase.scope;
    return;
  }
  std::optional<std::set<std::string>> names;
  // An incremental scope with no names gives nothing to narrow by, so it takes the full road,
  // where names stays empty.
  if (phase.scope.kind == workspace::WarmScope::Kind::Incremental && !phase.scope.names.empty()) {
    names = ctx.state.services.upkeep->affected_names(ctx.state, phase.scope.names);
    platform::log_debug(REANALYSIS_LOG_TARGET, "Spawning background warm (incremental, {} affected names)", names->size());
  } else {
    platform::log_debug(REANALYSIS_LOG_TARGET, "Spawning background warm (full)");
  }
  start_warm(ctx, phase.scope, false, std::move(names));
}

}  // namespace

// Works in three passes: check and parse on the calling thread, analyse in parallel, then install
// on the calling thread. The false returns lie in the first pass, before any document or state is
// touched, so the caller can start over one by one.
bool analyze_dirty_batch(LoopContext& ctx, const std::vector<std::string>& keys) {
  struct Job {
    std::string key;
    OpenDocument* doc;
    std::optional<std::filesystem::path> path;
    bool excluded = false;
    std::shared_ptr<const syntax::SyntaxTree> tree;
    std::shared_ptr<const DocumentAnalysis> analysis;
  };
  // The batch only re-reads texts whose declarations the index already holds; anything else
  // (an edit, a text whose declarations differ) needs the one-by-one road, which folds them
  // in first. Nothing changes before every document passed.
  std::vector<Job> jobs;
  for (const auto& key : keys) {
    auto it = ctx.open_documents.find(key);
    if (it == ctx.open_documents.end() || !it->second.dirty) continue;
    OpenDocument& doc = it->second;
    if (doc.pending_text || doc.declarations_pending) return false;
    if (!canonical_uri_text(key)) continue;
    auto path = document_path(key);
    if (path && ctx.state.edited_open_files.contains(path->string())) return false;
    if (doc.is_toc() || doc.analysis_in_flight) continue;
    Job job{key, &doc, path, false, nullptr, nullptr};
    if (doc.plain || (path && ctx.state.config && ctx.state.config->is_excluded_path(*path))) {
      job.excluded = true;
      jobs.push_back(std::move(job));
      continue;
    }
    auto tree = workspace::run_isolated(workspace::IsolationPhase::analyzing(), path, [&] {
      return std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(doc.text));
    });
    // A parse that fails sends the batch to the one-by-one road, where the file is run under the
    // guard that can quarantine it.
    if (!tree) return false;
    if (path) {
      auto same = declarations_match_index(ctx.state, *path, **tree);
      if (!same || !*same) return false;
    }
    job.tree = std::move(*tree);
    jobs.push_back(std::move(job));
  }
  std::vector<Job*> analysed;
  for (auto& job : jobs) {
    if (job.path) ctx.state.quarantined.erase(job.path->string());
    if (job.excluded) {
      settle_without_analysis(ctx, *job.doc, job.path);
    } else if (analysed_off_loop(job.doc->text)) {
      start_document_analysis(ctx, job.key, *job.doc, true);
    } else {
      analysed.push_back(&job);
    }
  }
  // The inputs shared by the workers are fetched once before the parallel part, so the documents
  // of a batch are analysed against the same globals, config and plug-ins.
  const auto& analyzer = *ctx.state.services.analyzer;
  const workspace::ConfigView* config = ctx.state.config.get();
  const workspace::StoreRef store = ctx.state.workspace_globals;
  const AnalysisPlugins plugins = ctx.state.plugin_codes();
  workspace::worker_pool().execute([&] {
    tbb::parallel_for(std::size_t{0}, analysed.size(), [&](std::size_t i) {
      // Each index owns one Job and writes only that job's analysis, so the workers need no lock.
      // The tree parsed in the first pass is handed over, which spares a second parse.
      Job& job = *analysed[i];
      auto r = workspace::run_isolated(workspace::IsolationPhase::analyzing(), job.path, [&] {
        return analyzer.analyze_parsed(job.path.value_or(std::filesystem::path()), job.doc->text, job.tree, config,
                                       store, plugins);
      });
      if (r) job.analysis = std::move(*r);
    });
  });
  for (Job* job : analysed) {
    // The quarantine set is changed here and not inside the parallel loop, because it is shared
    // state. A null analysis means the isolated run failed.
    if (!job->analysis && job->path) ctx.state.quarantined.insert(job->path->string());
    install(ctx, *job->doc, std::move(job->analysis));
  }
  return true;
}

std::optional<LoopEnd> reanalysis_phase(LoopContext& ctx) {
  std::vector<std::string> dirty;
  for (const auto& [key, doc] : ctx.open_documents) {
    if (doc.dirty) dirty.push_back(key);
  }
  if (dirty.empty()) return std::nullopt;
  // Sorting gives a fixed order by key, whatever order the document map yields.
  std::sort(dirty.begin(), dirty.end());
  const auto start = SteadyClock::now();
  platform::log_debug(REANALYSIS_LOG_TARGET, "Phase 4: reanalyzing {} dirty documents", dirty.size());
  PhaseProgress phase;
  if (ctx.flags.work_done_progress) {
    // The token takes the counter's value and the request the next one: from 7, the token is 7,
    // the request id 8, and the next phase gets token 8.
    phase.token = ctx.request_counter;
    ++ctx.request_counter;
    ctx.connection.request(ctx.request_counter, "window/workDoneProgress/create", {{"token", *phase.token}});
    Json begin = {{"kind", "begin"}, {"title", "orvane_ls: Analyzing"}, {"cancellable", false}};
    if (dirty.size() == 1) {
      if (auto name = uri_file_name(dirty.front())) begin["message"] = *name;
    } else {
      begin["message"] = std::to_string(dirty.size()) + " files";
    }
    send_progress(ctx, *phase.token, std::move(begin));
  }
  bool one_by_one = dirty.size() < 3;
  if (!one_by_one) {
    const auto generation = ctx.state.generation;
    for (std::size_t at = 0; at < dirty.size();) {
      // Ten dirty documents give steps of 4, 4 and 2; the minimum keeps the last range from
      // running past the end of the list.
      std::size_t step = std::min<std::size_t>(4, dirty.size() - at);
      if (auto end = drain_pending_messages(ctx)) return end;
      // A drained message may have changed the globals. The batch never folds declarations in, so
      // the rest goes one by one.
      if (ctx.state.generation != generation) {
        one_by_one = true;
        break;
      }
      std::vector<std::string> keys(dirty.begin() + static_cast<std::ptrdiff_t>(at),
                                    dirty.begin() + static_cast<std::ptrdiff_t>(at + step));
      at += step;
      workspace::set_watchdog_activity("phase4 batch analyze (" + std::to_string(step) + " files)");
      const bool whole = analyze_dirty_batch(ctx, keys);
      workspace::clear_watchdog_activity();
      if (!whole) {
        one_by_one = true;
        break;
      }
    }
    // The batch leaves manifests to the settling below, which never analyses them.
    if (!one_by_one) {
      for (const auto& key : dirty) {
        auto it = ctx.open_documents.find(key);
        if (it != ctx.open_documents.end() && it->second.dirty && it->second.is_toc()) reanalyze_one(ctx, key, phase);
      }
    }
  }
  if (one_by_one) {
    for (const auto& key : dirty) {
      if (auto end = drain_pending_messages(ctx)) return end;
      reanalyze_one(ctx, key, phase);
    }
  }
  platform::log_debug(REANALYSIS_LOG_TARGET, "Phase 4 complete in {}", platform::duration_text(SteadyClock::now() - start));
  if (phase.token) send_progress(ctx, *phase.token, {{"kind", "end"}, {"message", "Ready"}});
  if (ctx.flags.semantic_tokens_refresh) ctx.refresh_semantic_tokens = true;
  if (ctx.flags.inlay_hint_refresh) ctx.refresh_inlay_hints = true;
  if (ctx.flags.diagnostic_refresh) {
    ctx.refresh_diagnostics = true;
  } else {
    for (const auto& key : dirty) {
      auto it = ctx.open_documents.find(key);
      // A document closed during the phase is skipped, and so is one with edit lines set, since
      // those are cleared once the newest text is taken in: diagnostics for it would describe an
      // older text.
      if (it != ctx.open_documents.end() && !it->second.edit_lines && !it->second.analysis_in_flight) {
        publish_diagnostics(ctx, key, it->second);
      }
    }
  }
  // The batch road leaves the index as it was, so only the one-by-one road can have changes to
  // warm for.
  if (one_by_one) warm_after_declaration_changes(ctx, phase);
  return std::nullopt;
}

}  // namespace orvane::server::lsp
