// The per-file work of a background warm-up: diagnostics of every workspace file, and the
// reference record of every file it analyses.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>
#include <tbb/task_arena.h>

#include "engine/diagnostics/workspace_reference_index.hpp"
#include "server/lsp/seams/background_warm.hpp"
#include "workspace/background/warm_references.hpp"

namespace orvane::server::lsp {

enum class WarmFileKind : std::uint8_t {
  Reused,                    // the earlier diagnostics, kept: the text names none of the changed names
  Analysed,                  // analysed, with its reference record
  AnalysedWithoutReferences  // analysed, but its references could not be collected
};

struct WarmFileResult {
  std::string path;
  std::string uri;
  StoredDiagnostics diagnostics;
  WarmFileKind kind = WarmFileKind::Analysed;
  std::optional<engine::diagnostics::FunctionReferences> references;
};

// True once the warm-up's result can no longer be used.
using WarmAbandoned = std::function<bool()>;

// Earlier diagnostics by document URI.
using EarlierDiagnostics = std::unordered_map<std::string_view, const StoredDiagnostics*>;

// Nothing when the warm-up was abandoned, the file cannot be read, is a "#!" script, has no
// URI, is excluded, or its analysis failed. Library files are analysed for their references
// but get no diagnostics.
std::optional<WarmFileResult> warm_file(const std::filesystem::path& path, const WarmSnapshot& snapshot,
                                        const EarlierDiagnostics& earlier, const std::set<std::string>* names,
                                        const WarmAbandoned& abandoned);

struct WarmPassOutcome {
  WarmFileResults diagnostics;
  // Absent when the warm-up became stale while it ran.
  std::optional<workspace::WarmReferences> references;
  bool complete = false;
};

// `warm_file` for every file of the snapshot on `pool`, results in file order.
WarmPassOutcome warm_pass(tbb::task_arena& pool, const WarmSnapshot& snapshot, const WarmAbandoned& abandoned);

// The snapshot's own abandonment test: the server stops, or the generation moved on.
WarmAbandoned abandonment_test(const WarmSnapshot& snapshot);

}  // namespace orvane::server::lsp
