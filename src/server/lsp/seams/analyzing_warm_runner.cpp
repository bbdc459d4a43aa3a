// The background warm-up the server runs: after a short wait that lets a burst of edits settle,
// every workspace file is analysed on the warm pool, its diagnostics built for the pull cache and
// its reference record collected; files that mention none of the changed names keep their list.
#include <chrono>
#include <thread>

#include "platform/log.hpp"
#include "platform/worker_pool_size.hpp"
#include "server/lsp/background/warm_pass.hpp"
#include "server/lsp/seams/background_warm.hpp"
#include "workspace/background/warm_pool.hpp"

namespace orvane::server::lsp {
namespace {

constexpr std::string_view WARM_RUNNER_SCAN_TARGET = "orvane_lsp::lsp::main_loop::scan";
constexpr std::chrono::milliseconds WAIT_STEP{10};

class AnalyzingWarmRunner final : public WarmRunner {
 public:
  explicit AnalyzingWarmRunner(std::chrono::milliseconds wait) : wait_(wait) {}

  WarmResult run(const WarmSnapshot& snapshot) const override {
    WarmResult out;
    out.generation = snapshot.generation;
    const WarmAbandoned abandoned = abandonment_test(snapshot);
    if (!snapshot.startup_warm) wait_unless_abandoned(abandoned);
    // An edit came in meanwhile: its own warm-up follows, this one analyses nothing.
    if (abandoned()) {
      out.results.emplace();
      return out;
    }
    tbb::task_arena& pool = workspace::warm_thread_pool(workspace::warm_thread_count(platform::worker_thread_count()));
    auto outcome = platform::run_guarded("warm pass", [&] { return warm_pass(pool, snapshot, abandoned); });
    if (!outcome.ok()) {
      platform::log_error(WARM_RUNNER_SCAN_TARGET, "Background warm panicked; keeping the diagnostics from before");
      return out;
    }
    WarmPassOutcome pass = std::move(outcome).value();
    out.results = std::move(pass.diagnostics);
    if (pass.references) out.crossfile = std::move(*pass.references);
    return out;
  }

 private:
  // Sleeps in short steps so that a stopping server or a newer edit ends the wait at once.
  void wait_unless_abandoned(const WarmAbandoned& abandoned) const {
    const auto until = std::chrono::steady_clock::now() + wait_;
    while (std::chrono::steady_clock::now() < until && !abandoned()) std::this_thread::sleep_for(WAIT_STEP);
  }

  std::chrono::milliseconds wait_;
};

}  // namespace

std::shared_ptr<const WarmRunner> make_analyzing_warm_runner(std::chrono::milliseconds wait) {
  return std::make_shared<AnalyzingWarmRunner>(wait);
}

}  // namespace orvane::server::lsp
