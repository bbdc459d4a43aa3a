// The run's locked reads, its report append and its end.
#include "server/plugins/bridge/plugin_run.hpp"

namespace orvane::server::plugins::bridge {

// Guards the state of a run with one mutex and treats an empty optional as the sign that the run
// is over. Readers get copies or a shared reference, so what they hold stays valid after the lock
// is released, even if take() empties the state meanwhile.
SnapshotRef PluginRun::upgrade() const {
  std::lock_guard lock(mutex_);
  return state_ ? state_->snapshot : nullptr;
}

std::optional<std::string> PluginRun::uri() const {
  std::lock_guard lock(mutex_);
  if (!state_) return std::nullopt;
  return state_->uri;
}

std::optional<std::string> PluginRun::file_name() const {
  std::lock_guard lock(mutex_);
  if (!state_) return std::nullopt;
  return state_->file_name;
}

AppendOutcome PluginRun::append_report(std::string message, std::uint64_t start, std::uint64_t end,
                                       std::uint32_t severity) {
  std::lock_guard lock(mutex_);
  if (!state_) return AppendOutcome::run_ended;
  // With 1000 reports held, the next one is not stored and only raises the dropped count.
  if (state_->diagnostics.size() >= kMaxReportsPerRun) {
    ++state_->dropped;
    return AppendOutcome::dropped;
  }
  state_->diagnostics.push_back(PluginDiagnostic{state_->code, std::move(message), start, end, severity});
  return AppendOutcome::kept;
}

platform::Result<PluginRunState> PluginRun::take() {
  std::optional<PluginRunState> taken;
  {
    std::lock_guard lock(mutex_);
    if (!state_) return platform::fail(kRunEndedTwiceMessage);
    // Swapping with an empty optional clears state_. Moving the value out alone would leave it
    // engaged, and ended() would still say false.
    taken.swap(state_);
  }
  // The snapshot reference goes with the state, so kept objects do not keep it alive.
  return std::move(*taken);
}

bool PluginRun::ended() const {
  std::lock_guard lock(mutex_);
  return !state_.has_value();
}

}  // namespace orvane::server::plugins::bridge
