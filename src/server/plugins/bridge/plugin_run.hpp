// PluginRun: the state of one plug-in's run on one file behind a lock; present while run(ctx)
// lasts, taken out once it returns so that every object of the run refuses all use.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.hpp"
#include "server/plugins/bridge/plugin_diagnostic.hpp"
#include "server/plugins/query/plugin_snapshot.hpp"

namespace orvane::server::plugins::bridge {

using SnapshotRef = std::shared_ptr<const query::PluginSnapshot>;

inline constexpr const char* kRunEndedMessage = "plugin objects can only be used during the run(ctx) call that produced them";
inline constexpr const char* kRunEndedTwiceMessage = "plugin run ended twice";

struct PluginRunState {
  std::string uri;
  std::string file_name;
  std::string code;
  std::vector<PluginDiagnostic> diagnostics;
  SnapshotRef snapshot;
  // Reports refused because kMaxReportsPerRun were already held.
  std::uint64_t dropped = 0;
};

enum class AppendOutcome : std::uint8_t { kept, dropped, run_ended };

// The lock is held only to look at the state and copy in or out: never while a query, a
// conversion or the interpreter runs.
class PluginRun {
 public:
  explicit PluginRun(PluginRunState state) : state_(std::move(state)) {}
  PluginRun(const PluginRun&) = delete;
  PluginRun& operator=(const PluginRun&) = delete;

  // A new reference to the run's snapshot, or null once the run has ended.
  SnapshotRef upgrade() const;
  // Copies of the texts, or nothing once the run has ended.
  std::optional<std::string> uri() const;
  std::optional<std::string> file_name() const;
  // Appends under the per-run cap (a refused report counts as dropped); the code is the run's.
  AppendOutcome append_report(std::string message, std::uint64_t start, std::uint64_t end, std::uint32_t severity);
  // Ends the run: the state, or "plugin run ended twice" when it was already taken.
  platform::Result<PluginRunState> take();
  bool ended() const;

 private:
  mutable std::mutex mutex_;
  std::optional<PluginRunState> state_;
};

}  // namespace orvane::server::plugins::bridge
