// The one failure guard of an on-demand analysis: a writer file's analysis and its harvests
// fail together, are counted once and logged once, and the asking analysis goes on without them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/analysis/deferred/deferred_state.hpp"

namespace orvane::engine::analysis::deferred {

inline constexpr std::string_view kDeferredLogTarget = "orvane_analysis::analysis::deferred";

// Runs `work` as one on-demand analysis of `path`: counts it in `state` whether it ends or
// fails; a failure is logged at error level and false comes back. The failed path is remembered
// unless the file was invalidated since `invalidations_seen` (its count read before its text
// was): a failure of an outdated text must not keep the new one from being analysed.
bool run_guarded_for_deferred(DeferredState& state, std::string_view path, std::uint64_t invalidations_seen,
                              const std::function<void()>& work);

// The same for work with a result: nothing when it failed.
template <class F>
auto run_guarded_for_deferred_value(DeferredState& state, std::string_view path, std::uint64_t invalidations_seen,
                                    F&& work) -> std::optional<std::invoke_result_t<F&&>> {
  std::optional<std::invoke_result_t<F&&>> out;
  const bool ok =
      run_guarded_for_deferred(state, path, invalidations_seen, [&] { out.emplace(std::forward<F>(work)()); });
  if (!ok) out.reset();
  return out;
}

}  // namespace orvane::engine::analysis::deferred
