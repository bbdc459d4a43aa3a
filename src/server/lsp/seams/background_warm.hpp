// The work of a background warm-up: diagnostics of the workspace files, off the main thread.
#pragma once

#include <any>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/diagnostics/function_references.hpp"
#include "workspace/config/config_source.hpp"
#include "server/lsp/seams/document_analyzer.hpp"
#include "server/lsp/seams/stored_diagnostics.hpp"
#include "workspace/open_texts.hpp"

namespace orvane::server::lsp {

// Protocol diagnostic records of each covered file, keyed by file URI.
using WarmFileResults = std::vector<std::pair<std::string, StoredDiagnostics>>;

// Everything a warm-up thread reads; the main loop's state is never touched.
struct WarmSnapshot {
  std::vector<std::filesystem::path> files;
  std::shared_ptr<const DocumentAnalyzer> analyzer;
  std::shared_ptr<const workspace::ConfigView> config;
  // The workspace globals every file is analysed against.
  workspace::StoreRef store;
  // The loaded plug-ins' codes; plug-ins themselves run only on the main loop.
  std::vector<std::string> plugin_codes;
  // Open documents are warmed with the editor's text, not the disk's.
  std::shared_ptr<const workspace::OpenTexts> open_texts;
  std::shared_ptr<const std::atomic<std::uint64_t>> generation_cell;
  std::uint64_t generation = 0;
  // Names of an incremental warm-up; none covers every file.
  std::optional<std::set<std::string>> scope;
  // Results of the last adopted warm-up, reused outside the scope.
  std::optional<WarmFileResults> previous;
  // Each file's function definitions, for the reference records of the analysed files.
  std::shared_ptr<const core::PathMap<engine::diagnostics::FunctionDefinitions>> function_definitions;
  bool startup_warm = false;
  // Set when the server stops; the runner gives up between files.
  std::shared_ptr<const std::atomic<bool>> cancelled;
};

struct WarmResult {
  std::uint64_t generation = 0;
  std::optional<WarmFileResults> results;
  // Cross-file facts gathered on the way (`WarmReferences`); the index upkeep adopts them.
  std::any crossfile;
};

class WarmRunner {
 public:
  virtual ~WarmRunner() = default;
  virtual WarmResult run(const WarmSnapshot& snapshot) const = 0;
};

// Reads and analyses every file of the snapshot; gives up when the generation moved on. A
// warm-up other than the start-up one first waits `wait`, and analyses nothing when the
// generation moved meanwhile.
std::shared_ptr<const WarmRunner> make_analyzing_warm_runner(std::chrono::milliseconds wait = std::chrono::seconds(1));

}  // namespace orvane::server::lsp
