// Index upkeep that runs beside the main loop: display refreshes, the cross-file check, and
// folding an open document's declarations into the workspace index.
#pragma once

#include <any>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>

#include "platform/channel.hpp"
#include "server/lsp/client_flags.hpp"
#include "workspace/background/warm_scope.hpp"
#include "server/lsp/seams/document_analyzer.hpp"
#include "workspace/globals/pre_resolved_globals.hpp"

namespace orvane::server::lsp {

struct ServerState;
struct OpenDocument;
using OpenDocuments = std::unordered_map<std::string, OpenDocument>;

// What the display-refresh thread hands back; its content belongs to the index upkeep.
struct DisplayRefreshResult {
  std::any payload;
};

// What the cross-file check thread hands back.
struct CrossFileResult {
  std::any payload;
};

// How folding one file into the index went.
struct IndexUpdate {
  // The workspace index (and with it the workspace globals) was rebuilt.
  bool rebuilt = false;
  // The declaration change of the file: `Unchanged` when its declarations stayed as they were.
  workspace::WarmScope scope;
};

class WorkspaceUpkeep {
 public:
  virtual ~WorkspaceUpkeep() = default;

  // Clears `display_refresh_running`, then adopts or discards the refresh.
  virtual void apply_display_refresh(DisplayRefreshResult result, OpenDocuments& documents, ServerState& state,
                                     const ClientFlags& flags) const = 0;
  // Clears `display_refresh_wanted`, takes `display_refresh_paths` and starts the refresh thread,
  // which sends one result and then one wake message.
  virtual void spawn_display_refresh(ServerState& state, platform::Sender<DisplayRefreshResult> results,
                                     platform::Sender<std::monostate> wake) const = 0;
  // Collects the references of the clean, analysed open documents for the cross-file check.
  virtual void collect_open_document_references(const OpenDocuments& documents, ServerState& state) const = 0;
  // Starts the cross-file check when one is wanted and there is something to check.
  virtual void spawn_crossfile_check(ServerState& state, platform::Sender<CrossFileResult> results,
                                     platform::Sender<std::monostate> wake) const = 0;
  // Clears `crossfile_running` and adopts the result; true when it changed anything.
  virtual bool apply_crossfile_result(ServerState& state, CrossFileResult result) const = 0;
  // Adopts the cross-file part of a current warm-up result.
  virtual void apply_warm_crossfile(ServerState& state, std::any data) const = 0;
  // The names whose declarations depend on the changed ones (the changed ones included).
  virtual std::set<std::string> affected_names(const ServerState& state, std::set<std::string> changed) const = 0;
  // New workspace globals from the index tables, layered over the stub store; the layer
  // carries the state's open texts and configuration for the on-demand cross-file analyses.
  virtual std::shared_ptr<const workspace::PreResolvedGlobals> build_workspace_globals(const ServerState& state) const = 0;
  // Folds an open document's new text into the workspace index; may rebuild the workspace globals.
  virtual IndexUpdate update_open_file(ServerState& state, const std::filesystem::path& path,
                                       const DocumentAnalysis& analysis) const = 0;
};

// No cross-file index yet: nothing to refresh or check, and no declaration ever changes.
std::shared_ptr<const WorkspaceUpkeep> make_inert_workspace_upkeep();
// The upkeep over the state's per-file workspace index tables.
std::shared_ptr<const WorkspaceUpkeep> make_index_upkeep();

}  // namespace orvane::server::lsp
