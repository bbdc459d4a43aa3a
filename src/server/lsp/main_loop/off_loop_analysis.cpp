// Single-document analyses off the main loop and the adoption of a workspace document's result.
#include "server/lsp/main_loop/off_loop_analysis.hpp"

#include <thread>
#include <utility>

#include "platform/log.hpp"
#include "platform/thread_body.hpp"
#include "server/lsp/handlers/document_diagnostics.hpp"
#include "server/lsp/stub_paths.hpp"
#include "workspace/watchdog.hpp"

namespace orvane::server::lsp {
namespace {

constexpr std::string_view OFF_LOOP_LOG_TARGET = "orvane_lsp::lsp::main_loop";

// The document's newest text becomes its text, with what the edits left behind dropped. The
// analysis it replaces is freed off the loop: a huge file's takes seconds to free.
void install_analysis(OpenDocument& doc, std::shared_ptr<const DocumentAnalysis> analysis, std::uint64_t generation,
                      BackgroundRelease& released) {
  if (doc.analysis) released.release(std::exchange(doc.analysis, nullptr));
  if (doc.pending_text) doc.text = std::move(*std::exchange(doc.pending_text, std::nullopt));
  doc.dirty = false;
  doc.edit_lines.reset();
  doc.edit_span = ChangedRegion{};
  doc.cached_diagnostics.reset();
  doc.generation = generation;
  doc.analysis_ticket = 0;
  doc.excluded = false;
  doc.analysis_failed = analysis ? ANALYSIS_FAILED_CLEAR : ANALYSIS_FAILED_SET;
  doc.analysis = std::move(analysis);
}

// The file's declarations changed: every analysed document read the layer before the change.
void follow_declaration_change(LoopContext& ctx, workspace::WarmScope scope) {
  for (auto& [key, doc] : ctx.open_documents) {
    if (doc.analysis) doc.dirty = true;
  }
  if (!ctx.flags.diagnostic_refresh || ctx.state.scan.lua_files.empty()) return;
  if (ctx.state.warm_in_flight) {
    ctx.pending_warm = ctx.pending_warm ? workspace::WarmScope::merge(std::move(*ctx.pending_warm), scope) : std::move(scope);
    return;
  }
  std::optional<std::set<std::string>> names;
  if (scope.kind == workspace::WarmScope::Kind::Incremental && !scope.names.empty()) {
    names = ctx.state.services.upkeep->affected_names(ctx.state, scope.names);
  }
  start_warm(ctx, scope, false, std::move(names));
}

}  // namespace

void start_document_analysis(LoopContext& ctx, const std::string& key, OpenDocument& doc, bool workspace) {
  doc.analysis_ticket = ++ctx.last_document_ticket;
  doc.analysis_in_flight = true;
  if (workspace) doc.dirty = false;
  // A thread that cannot start leaves the document waiting under its ticket for the analysis a
  // request makes; the failure goes on to the loop's guard.
  struct InFlightUndo {
    OpenDocument& doc;
    bool started = false;
    ~InFlightUndo() {
      if (!started) doc.analysis_in_flight = false;
    }
  } undo{doc};
  std::thread([analyzer = ctx.state.services.analyzer, config = ctx.state.config, store = ctx.state.workspace_globals,
               plugins = ctx.state.plugin_codes(), results = ctx.document_sender, wake = ctx.wake_sender, key,
               ticket = doc.analysis_ticket, generation = ctx.state.generation, workspace,
               text = doc.current_text()] {
    (void)platform::run_thread_body(OFF_LOOP_LOG_TARGET, "document analysis", [&] {
      auto path = document_path(key);
      auto analysis = workspace::run_isolated(workspace::IsolationPhase::analyzing(), path, [&] {
        return analyzer->analyze(path.value_or(std::filesystem::path()), text, config.get(), store, plugins);
      });
      // Only a definition file's result is pushed on adoption; a workspace document's follows
      // its own road.
      const bool publish = analysis && *analysis && annotation_rules_only(**analysis);
      DocumentAnalysisResult result{key, ticket, publish, analysis ? std::move(*analysis) : nullptr, workspace,
                                    generation};
      (void)results.send(std::move(result));
      (void)wake.send(std::monostate{});
    });
  }).detach();
  undo.started = true;
}

void adopt_workspace_analysis(LoopContext& ctx, DocumentAnalysisResult result) {
  auto it = ctx.open_documents.find(result.key);
  if (it == ctx.open_documents.end()) return;
  OpenDocument& doc = it->second;
  // An edit that could not be applied left the document without analyses until it is reopened.
  if (doc.analysis_failed == ANALYSIS_FAILED_RESET) return;
  const bool current = result.analysis ? result.analysis->tree && result.analysis->tree->source() == doc.current_text()
                                       : !doc.dirty;
  if (!current) {
    doc.dirty = true;
    return;
  }
  workspace::set_watchdog_activity("adopt analysis " + result.key);
  const auto path = document_path(result.key);
  if (!result.analysis && path) ctx.state.quarantined.insert(path->string());
  // Marked by another file's declaration change, or the layer moved on: analysed again.
  const bool stale = doc.dirty || result.generation != ctx.state.generation;
  install_analysis(doc, std::move(result.analysis), result.generation, *ctx.state.released_layers);
  doc.dirty = stale;
  if (doc.analysis && path && !is_stub_path(result.key)) {
    auto update = run_quarantining(ctx.state, workspace::IsolationPhase::analyzing(), path, [&] {
      return ctx.state.services.upkeep->update_open_file(ctx.state, *path, *doc.analysis);
    });
    if (update && update->scope.kind != workspace::WarmScope::Kind::Unchanged) follow_declaration_change(ctx, std::move(update->scope));
  }
  if (ctx.flags.semantic_tokens_refresh) ctx.refresh_semantic_tokens = true;
  if (ctx.flags.inlay_hint_refresh) ctx.refresh_inlay_hints = true;
  if (ctx.flags.diagnostic_refresh) {
    ctx.refresh_diagnostics = true;
  } else {
    publish_diagnostics(ctx, result.key, doc);
  }
  workspace::clear_watchdog_activity();
}

}  // namespace orvane::server::lsp
