// The conversion needs each file's text, directives and configuration, which is too much for
// the main loop; the thread owns its work list and reads only shared immutable data.
#include <exception>
#include <thread>

#include "platform/guard.hpp"
#include "platform/invariant.hpp"
#include "platform/log.hpp"
#include "server/lsp/crossfile/crossfile_check.hpp"
#include "server/lsp/crossfile/unused_function_file_diagnostics.hpp"
#include "server/lsp/main_loop/state.hpp"
#include "workspace/failure_isolation.hpp"

namespace orvane::server::lsp {

void spawn_crossfile_check(ServerState& state, platform::Sender<CrossFileResult> results,
                           platform::Sender<std::monostate> wake) {
  spawn_crossfile_check_with(gather_crossfile_check_inputs, state, std::move(results), std::move(wake));
}

void spawn_crossfile_check_with(const CrossfileGather& gather, ServerState& state,
                                platform::Sender<CrossFileResult> results, platform::Sender<std::monostate> wake) {
  // Two optionals are nested here: the outer one is empty when the gathering step failed, the
  // inner one when it ran and found nothing to do.
  auto gathered = workspace::run_isolated(workspace::IsolationPhase::other(CROSSFILE_CHECK_PHASE), std::nullopt,
                               [&] { return gather(state); });
  if (!gathered) {
    // A gather that throws early has not reset this flag itself, so it is cleared here to keep the
    // same failure from repeating.
    state.crossfile_wanted = false;
    return;
  }
  if (!*gathered) return;
  // Raised before the thread exists, so the next gather returns nothing until
  // `apply_crossfile_check_result` lowers it and two checks never overlap.
  state.crossfile_running = true;
  try {
    // The thread is detached, so it must not refer to `state`: the items are moved in, and the
    // configuration is a shared pointer that stays alive as long as the thread needs it.
    std::thread(crossfile_check_main, std::move(**gathered), state.shared_config_set(), std::move(results),
                std::move(wake))
        .detach();
  } catch (const std::exception& failure) {
    platform::invariant_stop(std::string("cannot start the cross-file check thread: ") + failure.what());
  }
}

CrossfileCheckResult convert_unused_function_results(const std::vector<CrossfileCheckItem>& items,
                                                     const engine::config::ConfigSet& config) {
  // An exception leaving a thread's function would end the process, and no result would be sent to
  // lower the in-flight flag.
  auto converted = platform::run_guarded("converting unused-function results", [&] {
    std::vector<CrossfileCheckFileResult> out;
    out.reserve(items.size());
    for (const CrossfileCheckItem& item : items) {
      nlohmann::json diagnostics = unused_function_diagnostics_for_file(item.path, item.candidates, item.text, config);
      // The item travels back with its diagnostics because adopting the result stores its
      // candidates and text as the inputs the next gather compares against.
      out.push_back(CrossfileCheckFileResult{item, std::move(diagnostics)});
    }
    return out;
  });
  if (!converted) {
    platform::log_error(CROSSFILE_LOG_TARGET, "Converting unused-function results panicked");
    return std::nullopt;
  }
  return std::move(converted).value();
}

void crossfile_check_main(std::vector<CrossfileCheckItem> items,
                          std::shared_ptr<const engine::config::ConfigSet> config,
                          platform::Sender<CrossFileResult> results, platform::Sender<std::monostate> wake) {
  // A failed conversion is sent as well, as an empty result, since adopting it is what lowers the
  // in-flight flag. The result goes out before the wake message, so it is already queued when the
  // wake arrives.
  CrossfileCheckResult result = convert_unused_function_results(items, *config);
  (void)results.send(CrossFileResult{std::move(result)});
  (void)wake.send(std::monostate{});
}

}  // namespace orvane::server::lsp
