// The server state owned by the main loop, and one open document.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/channel.hpp"
#include "engine/config/toc_file.hpp"
#include "server/lsp/changed_files.hpp"
#include "server/lsp/content_changes.hpp"
#include "server/lsp/crossfile/reference_tables.hpp"
#include "server/lsp/file_watcher/file_watcher.hpp"
#include "server/lsp/handlers/references_cache.hpp"
#include "server/lsp/jsonrpc.hpp"
#include "server/lsp/main_loop/background_release.hpp"
#include "workspace/unreadable_files.hpp"
#include "workspace/open_texts.hpp"
#include "server/lsp/seams/services.hpp"
#include "workspace/scan/merged_list.hpp"
#include "workspace/scan/workspace_index.hpp"
#include "engine/annotations/created_globals.hpp"
#include "engine/annotations/defclass_index.hpp"
#include "engine/analysis/model/once_cell.hpp"
#include "engine/annotations/scan_index.hpp"
#include "engine/annotations/scan_index.hpp"
#include "engine/diagnostics/workspace_reference_index.hpp"
#include "engine/pre_globals/blob/stub_file_contents.hpp"

namespace orvane::workspace {
struct SelfFieldClasses;
struct WorkspaceGlobalsInputs;
struct WorkspaceGlobalsSnapshot;
}  // namespace orvane::workspace

namespace orvane::server::lsp {

inline constexpr std::uint8_t ANALYSIS_FAILED_SET = 0;
inline constexpr std::uint8_t ANALYSIS_FAILED_RESET = 1;
inline constexpr std::uint8_t ANALYSIS_FAILED_CLEAR = 2;

struct OpenDocument {
  std::shared_ptr<const DocumentAnalysis> analysis;
  std::string text;
  std::optional<std::string> pending_text;
  std::string language_id;
  // Lua documents that are never analysed (other languages, "#!" scripts).
  bool plain = false;
  // The parsed manifest of a `.toc` document; such documents are never analysed as Lua.
  std::optional<engine::config::TocFile> toc;
  std::optional<nlohmann::json> cached_diagnostics;
  std::optional<ChangedLines> edit_lines;
  ChangedRegion edit_span;
  std::uint64_t generation = 0;
  std::uint64_t analysis_ticket = 0;
  // An analysis on a thread of its own is under way; its result comes under `analysis_ticket`.
  bool analysis_in_flight = false;
  bool dirty = false;
  // `text` was analysed before its declarations reached the workspace index (an analysis for
  // a completion): the reanalysis phase still folds them in and analyses it again.
  bool declarations_pending = false;
  bool excluded = false;
  std::uint8_t analysis_failed = ANALYSIS_FAILED_CLEAR;

  bool is_toc() const { return toc.has_value(); }
  // The newest text: pending edits included.
  const std::string& current_text() const { return pending_text ? *pending_text : text; }
  // Drops everything derived from the text after an edit could not be applied.
  void reset_after_failed_edit();
};

struct GlobalsBasis;

// The per-file tables of the workspace index are the state's own (`WorkspaceTables`); only
// the main loop reads or writes them.
struct ServerState : workspace::WorkspaceTables {
  std::vector<std::filesystem::path> workspace_folders;
  std::vector<std::filesystem::path> roots;
  std::optional<std::filesystem::path> primary_root;

  // Frees replaced workspace layers off the main loop. Declared before the stores, so it is
  // destroyed after them: its thread then frees what is left and is joined.
  std::unique_ptr<BackgroundRelease> released_layers = std::make_unique<BackgroundRelease>();
  ServerServices services;
  std::shared_ptr<const workspace::ConfigView> config;
  std::shared_ptr<const workspace::PreResolvedGlobals> stub_store;
  std::shared_ptr<const workspace::PreResolvedGlobals> workspace_globals;
  // The tables the last `rebuild_workspace_globals` built from, for patching the layer after a
  // rename; null until then, and after new stubs.
  std::shared_ptr<const GlobalsBasis> globals_basis;
  workspace::WorkspaceScan scan;
  // The scan index and the global-creating functions of the loaded stub store; empty until
  // stubs are loaded.
  engine::annotations::StubScanIndex stub_index;
  // The stub classes' declaration sites by name, made from `stub_index` on first use.
  engine::analysis::model::OnceCell<engine::annotations::ScanIndex> stub_class_sites;
  engine::annotations::GlobalCreators global_creators;
  // The stub classes' part of the class-defining index, made from `stub_index` when the stubs
  // are adopted so an edit rebuilds only the workspace's part; null: each scan builds it all.
  std::shared_ptr<const engine::annotations::DefclassStubHalf> defclass_stub_half;

  // The editor's and the disk's texts of the indexed files, shared with the workspace layers.
  workspace::PathTable<std::shared_ptr<const std::string>> shared_texts_by_file;
  // Line-ending-blind content hashes of the indexed Lua files.
  workspace::PathTable<std::uint64_t> file_hashes;

  // Derived from the per-file tables by `refresh_merged_tables`; never edited in place. The
  // merged lists share the per-file lists they were made from, so they read as of that refresh.
  workspace::MergedList<engine::annotations::ExternalGlobal> merged_globals;
  workspace::MergedList<engine::annotations::ClassDeclaration> merged_classes;
  std::vector<std::string> class_pattern_trigger_names;
  bool class_pattern_scan_enabled = false;
  std::vector<std::string> built_name_trigger_names;
  bool built_name_scan_enabled = false;
  std::set<std::string> callback_function_names;
  // The union of `annotation_names_by_file`.
  std::unordered_set<std::string> index_names;
  // The stub and merged classes as a file's self-field rescan reads them; made on first use
  // after either changed (null then), as every edit would otherwise make them again.
  std::shared_ptr<const workspace::SelfFieldClasses> self_field_classes;

  // Cross-file references and the unused-function check; written only on the main loop.
  engine::diagnostics::WorkspaceReferenceIndex references_by_file;
  // Files a warm passed without a record, and none is known: the check waits for them.
  std::set<std::string> pending_reference_files;
  workspace::PathTable<OpenDocumentReferenceSource> open_document_references;
  workspace::PathTable<UnusedCheckInputs> unused_check_inputs;
  // A full warm delivered every file's references.
  bool references_ready = false;
  // The next check converts every file, not only those whose inputs changed.
  bool crossfile_recheck_all = false;
  // Unused-function hints by document URI, published with each file's own diagnostics.
  std::map<std::string, nlohmann::json> unused_function_diagnostics;
  // Loaded plug-ins; none when the configuration names no plug-in.
  std::optional<std::vector<LoadedPlugin>> plugins;

  // The last adopted background warm-up.
  std::uint64_t warm_generation = 0;
  std::optional<WarmFileResults> warm_results;
  bool warm_in_flight = false;
  // A full warm-up is wanted; the main loop starts it when none is in flight.
  bool deferred_full_warm = false;
  // URIs of the last `workspace/diagnostic` answer.
  std::set<std::string> workspace_reported_uris;

  // Background upkeep beside the main loop.
  bool crossfile_wanted = false;
  bool crossfile_running = false;
  bool display_refresh_wanted = false;
  bool display_refresh_running = false;
  std::set<std::string> display_refresh_paths;

  // Disk results of references searches, valid while `generation` stays.
  ReferencesCache references_cache;
  // The disk text of each workspace file as it was when the editor opened it: the index
  // took its offsets from that text, and locations map them into the editor's text.
  std::shared_ptr<engine::pre_globals::blob::StubFileContents> pinned_file_texts =
      std::make_shared<engine::pre_globals::blob::StubFileContents>();

  std::shared_ptr<workspace::OpenTexts> open_texts = std::make_shared<workspace::OpenTexts>();
  // Paths of open documents edited since they were opened: their texts may differ from what
  // the index holds for them, so closing one re-reads the disk.
  std::set<std::string> edited_open_files;
  std::uint64_t generation = 0;
  std::shared_ptr<std::atomic<std::uint64_t>> generation_cell =
      std::make_shared<std::atomic<std::uint64_t>>(0);

  // Synthetic `workspace/didChangeWatchedFiles` notifications of the own watcher.
  platform::Receiver<Message> watcher_events;
  std::shared_ptr<file_watcher::FileWatcher> watcher;

  bool refresh_all = false;
  std::set<std::string> quarantined;
  workspace::UnreadableMap unreadable_files;

  // Configuration problem reports.
  std::set<std::string> config_diagnostics_published;
  std::map<std::string, std::string> config_messages_shown;

  // Content hashes of configuration, XML and TOC files as of the last reload or rescan.
  KnownFileHashes known_file_hashes;

  // Takes the loaded stub bundle: the store, its scan index and the store's global-creating
  // functions. Before the index build, which reads all three.
  void adopt_stubs(workspace::LoadedStubs stubs);
  // New workspace globals from the index tables; a failed build changes nothing. A successful
  // one raises the generation, so every background result started before it is stale, and
  // hands the replaced layer to `released_layers`.
  void rebuild_workspace_globals();
  // Rebuilds the merged tables, trigger names and name union from the per-file tables.
  void refresh_merged_tables();
  // Owned copies of everything a workspace-globals build reads, for any thread.
  workspace::WorkspaceGlobalsInputs collect_globals_inputs() const;
  // The same with the per-file record lists shared rather than copied; `take` copies them.
  workspace::WorkspaceGlobalsSnapshot share_globals_inputs() const;
  // The changed names with every name whose declarations depend on them.
  std::set<std::string> affected_names(std::set<std::string> changed) const;

  // Installs a changed copy of the configuration's settings; holders of the old view keep it.
  void replace_config_set(engine::config::ConfigSet set);
  // The configuration's settings, kept alive with the view that holds them.
  std::shared_ptr<const engine::config::ConfigSet> shared_config_set() const;

  // The plug-ins of an analysis on the main loop, which runs them.
  AnalysisPlugins main_loop_plugins() const;
  // The plug-ins of an analysis on another thread: their codes only.
  AnalysisPlugins plugin_codes() const { return AnalysisPlugins{loaded_plugin_codes(plugins)}; }

  // Keeps the disk text of a workspace file being opened, once; an existing entry stays.
  void pin_opened_file_text(const std::filesystem::path& path);

  // Raises `generation` and publishes it to other threads.
  void bump_generation() {
    ++generation;
    generation_cell->store(generation);
  }
};

}  // namespace orvane::server::lsp
