// The answer to `workspace/diagnostic`: the files that are not open, from the warm-up's cache.
#include "server/lsp/handlers/workspace_diagnostic.hpp"

#include "platform/log.hpp"
#include "server/lsp/handlers/document_diagnostics.hpp"

namespace orvane::server::lsp {
namespace {

// Builds the answer in three passes: files in the warm-up results, files that have only an
// unused-function entry, and files reported last time with nothing to report now. The last group
// gets empty lists, which makes the client drop its old records. workspace_reported_uris carries
// the set of reported files from one request to the next.
constexpr std::string_view DIAGNOSTIC_LOG_TARGET = "orvane_lsp::lsp::main_loop::diagnostics_handlers";

Json file_report(const std::string& uri, Json items) {
  return {{"uri", uri}, {"version", nullptr}, {"kind", "full"}, {"items", std::move(items)}};
}

// The file's own records followed by those of the cross-file check.
Json with_cross_file(const ServerState& state, const std::string& uri, Json own) {
  merge_cross_file_diagnostics(own, uri, state, nullptr);
  return own;
}

}  // namespace

Json workspace_diagnostic(LoopContext& ctx) {
  ServerState& state = ctx.state;
  auto is_open = [&](const std::string& uri) { return ctx.open_documents.contains(uri); };
  const bool stale = !state.warm_results || state.warm_generation != state.generation;
  // No new warm-up is requested while one is running. The flag only defers the work, and the
  // answer below still uses the old results if there are any.
  if (!state.warm_in_flight && stale) {
    platform::log_debug(DIAGNOSTIC_LOG_TARGET, "Deferring workspace diagnostic warm to background (cache stale)");
    state.deferred_full_warm = true;
  }
  Json items = Json::array();
  std::set<std::string> reported;
  std::set<std::string> cached;
  if (state.warm_results) {
    for (const auto& [uri, own] : *state.warm_results) {
      // Recorded before the filters, so the second pass skips each URI the cache covers.
      cached.insert(uri);
      if (is_open(uri) || !canonical_uri_text(uri)) continue;
      Json records = own.to_json();
      if (!records.is_array()) records = Json::array();
      items.push_back(file_report(uri, with_cross_file(state, uri, std::move(records))));
      reported.insert(uri);
    }
  }
  for (const auto& [uri, records] : state.unused_function_diagnostics) {
    if (cached.contains(uri) || is_open(uri) || !canonical_uri_text(uri)) continue;
    items.push_back(file_report(uri, with_cross_file(state, uri, Json::array())));
    reported.insert(uri);
  }
  for (const auto& uri : state.workspace_reported_uris) {
    if (reported.contains(uri) || is_open(uri) || !canonical_uri_text(uri)) continue;
    items.push_back(file_report(uri, Json::array()));
  }
  // Replaced only after the pass above has read the old set. Files cleared there are not in the
  // new set, so they get their empty report once.
  state.workspace_reported_uris = std::move(reported);
  return {{"items", std::move(items)}};
}

}  // namespace orvane::server::lsp
