// The cross-file unused-function check: candidates gathered on the main loop, converted into
// per-file diagnostics on a thread of its own, and adopted back on the main loop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/config/config_set.hpp"
#include "engine/diagnostics/unused_workspace_functions.hpp"
#include "platform/channel.hpp"
#include "server/lsp/seams/workspace_upkeep.hpp"

namespace orvane::server::lsp {

struct ServerState;

inline constexpr std::string_view CROSSFILE_LOG_TARGET = "orvane_lsp::lsp::main_loop::crossfile";
inline constexpr const char* CROSSFILE_CHECK_PHASE = "running the cross-file unused-function check";

// The work for one file; an item without candidates recomputes a file that lost them all.
struct CrossfileCheckItem {
  std::string path;
  // Ordered by range start, then range end.
  std::vector<engine::diagnostics::UnusedFunctionCandidate> candidates;
  // The indexed text, when the file has one; else the thread reads the disk.
  std::shared_ptr<const std::string> text;
};

struct CrossfileCheckFileResult {
  CrossfileCheckItem item;
  // Protocol diagnostic records; empty when the file has none.
  nlohmann::json diagnostics = nlohmann::json::array();
};

// The check thread's message: none when the conversion failed.
using CrossfileCheckResult = std::optional<std::vector<CrossfileCheckFileResult>>;

// The files whose candidates or text changed since their last check (every file after a full
// warm), or none when no check is due, allowed or needed. Clears the due and recheck flags
// once it got as far as listing candidates.
std::optional<std::vector<CrossfileCheckItem>> gather_crossfile_check_inputs(ServerState& state);

// Gathers under the failure guard and starts the check thread when there is work. A failed
// gather clears the due flag: no check runs until something makes one due again.
void spawn_crossfile_check(ServerState& state, platform::Sender<CrossFileResult> results,
                           platform::Sender<std::monostate> wake);

// The same with the gathering step given; `spawn_crossfile_check` passes
// `gather_crossfile_check_inputs`.
using CrossfileGather = std::function<std::optional<std::vector<CrossfileCheckItem>>(ServerState&)>;
void spawn_crossfile_check_with(const CrossfileGather& gather, ServerState& state,
                                platform::Sender<CrossFileResult> results, platform::Sender<std::monostate> wake);

// Each item's diagnostics in item order; none when the conversion failed (logged).
CrossfileCheckResult convert_unused_function_results(const std::vector<CrossfileCheckItem>& items,
                                                     const engine::config::ConfigSet& config);

// The thread body: converts, then sends one result and one wake message.
void crossfile_check_main(std::vector<CrossfileCheckItem> items,
                          std::shared_ptr<const engine::config::ConfigSet> config,
                          platform::Sender<CrossFileResult> results, platform::Sender<std::monostate> wake);

// Clears the in-flight flag and stores each file's inputs and diagnostics; true when the
// stored diagnostics of any document changed.
bool apply_crossfile_check_result(ServerState& state, CrossFileResult result);

}  // namespace orvane::server::lsp
