// The failure guard of on-demand analyses.
#include "engine/analysis/deferred/analysis_guard.hpp"

#include <string>

#include "platform/grow_stack.hpp"
#include "platform/guard.hpp"
#include "platform/log.hpp"

namespace orvane::engine::analysis::deferred {

bool run_guarded_for_deferred(DeferredState& state, std::string_view path, std::uint64_t invalidations_seen,
                              const std::function<void()>& work) {
  bool ok = true;
  std::string message;
  try {
    // Writers analysed inside a reader's analysis nest one whole pipeline per level.
    platform::grow_stack([&] { work(); });
  } catch (...) {
    ok = false;
    message = platform::current_exception_message();
  }
  // Counted before the failure is recorded, so a reader never sees a failed file uncounted.
  state.count_file_analysis();
  if (ok) return true;
  platform::log_error(kDeferredLogTarget, "Internal error analyzing {} for the files that read it: {}", path,
                      message);
  if (state.invalidation_count(path) == invalidations_seen) state.mark_failed(std::string(path));
  return false;
}

}  // namespace orvane::engine::analysis::deferred
