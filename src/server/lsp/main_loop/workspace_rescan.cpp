// The whole-workspace rescan: one generation for the configuration, the index, the workspace
// globals and the open documents' analyses.
#include "server/lsp/main_loop/workspace_rescan.hpp"

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "platform/log.hpp"
#include "server/lsp/config_problems.hpp"
#include "server/lsp/handlers/document_diagnostics.hpp"
#include "server/lsp/main_loop/message_handling.hpp"
#include "server/lsp/main_loop/workspace_tables.hpp"
#include "server/lsp/uri.hpp"

namespace orvane::server::lsp {
namespace {

constexpr std::string_view RESCAN_LOG_TARGET = "orvane_lsp::lsp::main_loop::rescan";

// Patterns a rescan that finds none keeps from before.
std::vector<std::string> earlier_global_patterns(const ServerState& state) {
  std::vector<std::string> earlier;
  const auto config = state.shared_config_set();
  const engine::config::GlobalNameSet& names = config->index_globals();
  earlier.assign(names.wildcards.begin(), names.wildcards.end());
  earlier.insert(earlier.end(), names.exact.begin(), names.exact.end());
  return earlier;
}

// A fresh record for the document's newest text under the new index and configuration.
OpenDocument reanalysed_record(LoopContext& ctx, const std::string& key, const OpenDocument& old) {
  OpenDocument fresh;
  fresh.text = old.current_text();
  fresh.language_id = old.language_id;
  fresh.generation = ctx.state.generation;
  auto path = document_path(key);
  if (path && ctx.state.config && ctx.state.config->is_excluded_path(*path)) {
    fresh.excluded = true;
    return fresh;
  }
  auto analysis = run_quarantining(ctx.state, workspace::IsolationPhase::analyzing(), path, [&] {
    return ctx.state.services.analyzer->analyze(path.value_or(std::filesystem::path()), fresh.text,
                                                ctx.state.config.get(), ctx.state.workspace_globals,
                                                ctx.state.main_loop_plugins());
  });
  if (analysis) {
    fresh.analysis = std::move(*analysis);
  } else {
    fresh.analysis_failed = ANALYSIS_FAILED_SET;
  }
  return fresh;
}

}  // namespace

void rescan_workspace_and_publish(LoopContext& ctx, const std::optional<Json>& progress_token,
                                  const std::vector<ChangedFile>& triggers) {
  platform::log_debug(RESCAN_LOG_TARGET, "rescanning the workspace from disk");
  if (progress_token) {
    ctx.connection.notify("$/progress", {{"token", *progress_token},
                                         {"value", {{"kind", "report"}, {"message", "Rescanning workspace..."}}}});
  }
  auto earlier = earlier_global_patterns(ctx.state);
  // The index build reads the editor's texts as they are now, not as they change under it.
  auto open_texts = std::make_shared<workspace::OpenTexts>();
  {
    std::shared_lock lock(ctx.state.open_texts->mutex);
    open_texts->texts = ctx.state.open_texts->texts;
  }
  ctx.state.scan = ctx.state.services.indexer->collect_workspace_files(ctx.state.roots);
  // A fresh set that knows the current root entries: a root whose file broke keeps them.
  engine::config::ConfigSet fresh;
  fresh.seed_last_good_from(*ctx.state.shared_config_set());
  ctx.state.config = ctx.state.services.config_loader->load_into(ctx.state.scan, std::move(fresh));
  auto index = ctx.state.services.indexer->build_workspace_index(
      ctx.state.scan, ctx.state.config.get(),
      workspace::IndexBuildInputs{&ctx.state.stub_index, &ctx.state.global_creators, open_texts});
  adopt_workspace_index(ctx.state, std::move(index), std::move(earlier));
  // The content hashes now come from the texts this build indexed, so a later change of line
  // endings alone is still seen as no change; the trigger fingerprints start over.
  ctx.state.known_file_hashes.clear();
  ctx.state.rebuild_workspace_globals();

  std::vector<std::string> keys;
  for (const auto& [key, doc] : ctx.open_documents) {
    if (doc.analysis || doc.excluded) keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());
  for (const auto& key : keys) {
    auto it = ctx.open_documents.find(key);
    if (it == ctx.open_documents.end() || !canonical_uri_text(key)) continue;
    OpenDocument fresh = reanalysed_record(ctx, key, it->second);
    // A large file's analysis takes long to free: not on the loop.
    if (it->second.analysis) ctx.state.released_layers->release(std::exchange(it->second.analysis, nullptr));
    it->second = std::move(fresh);
  }
  for (const auto& [path, hash] : triggers) ctx.state.known_file_hashes[path.string()] = hash;

  if (!ctx.flags.diagnostic_refresh) {
    std::vector<std::string> open_keys;
    for (const auto& [key, doc] : ctx.open_documents) open_keys.push_back(key);
    std::sort(open_keys.begin(), open_keys.end());
    for (const auto& key : open_keys) {
      if (!canonical_uri_text(key)) continue;
      OpenDocument& doc = ctx.open_documents[key];
      if (doc.analysis) {
        publish_diagnostics(ctx, key, doc);
      } else if (!doc.is_toc()) {
        publish_diagnostic_list(ctx.connection, key, Json::array());
      }
    }
  }
  report_config_problems(ctx.connection, ctx.state);
}

}  // namespace orvane::server::lsp
