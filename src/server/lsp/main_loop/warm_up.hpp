// Background warm-ups: snapshot, thread, and adoption of their results by the main loop.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "workspace/background/warm_scope.hpp"
#include "server/lsp/seams/background_warm.hpp"

namespace orvane::server::lsp {

struct LoopContext;
struct ServerState;

// The one warm-up thread; stopping the loop cancels and joins it.
class WarmThread {
 public:
  WarmThread() = default;
  WarmThread(const WarmThread&) = delete;
  WarmThread& operator=(const WarmThread&) = delete;
  ~WarmThread() { stop(); }

  const std::shared_ptr<std::atomic<bool>>& cancelled() const { return cancelled_; }
  // Joins a thread that already reported back, then runs `work` on a new one.
  template <class F>
  void start(F&& work) {
    if (thread_.joinable()) thread_.join();
    thread_ = std::thread(std::forward<F>(work));
  }
  void stop() {
    cancelled_->store(true);
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
  std::thread thread_;
};

// The input of a warm-up thread; `names` none covers every file.
WarmSnapshot snapshot_for_warm(const ServerState& state, std::optional<std::set<std::string>> names);

// Starts a warm-up for `scope` on its own thread; false when no runner is configured.
// `names` are the affected names when the caller has already computed them.
bool start_warm(LoopContext& ctx, const workspace::WarmScope& scope, bool startup_warm = false,
                std::optional<std::set<std::string>> names = std::nullopt);

// Back to the allocator's default purge delay after start-up's eager one.
void restore_purge_delay();

// Adopts one result; false when it belonged to an older generation and was dropped.
bool adopt_warm_result(LoopContext& ctx, WarmResult result);

// Takes every result waiting on the warm channel; a queued warm-up starts when it may.
void adopt_warm_results(LoopContext& ctx);

// Starts the full warm-up that other parts of the server asked for, once none is in flight.
void start_deferred_warm(LoopContext& ctx);

// Begins the "Checking diagnostics" progress when the client takes progress and none is open.
void begin_diagnostics_progress(LoopContext& ctx, std::size_t files);

// Ends that progress once no warm-up is in flight or deferred.
void end_diagnostics_progress_when_idle(LoopContext& ctx);

}  // namespace orvane::server::lsp
