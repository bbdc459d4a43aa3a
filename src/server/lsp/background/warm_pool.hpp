// The process-wide pool of the background warm-up, apart from the request pool so a warm-up
// never delays the answers the editor waits for.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "platform/guard.hpp"
#include "server/lsp/worker_pool.hpp"

namespace orvane::server::lsp {

// One thread fewer than `processors`, at least one.
std::size_t warm_thread_count(std::size_t processors);

// The warm pool, made on the first call with `threads` threads; later calls get the same pool
// whatever they pass.
tbb::task_arena& warm_thread_pool(std::size_t threads);

// How many times a warm pool was made in this process.
std::size_t warm_pools_made();

// `map_files` on `arena`: one call per item, the present results in input order.
template <class T, class F>
auto map_files_on(tbb::task_arena& arena, std::span<const T> items, F&& work) {
  using Opt = std::invoke_result_t<F&, const T&>;
  using R = typename Opt::value_type;
  std::vector<Opt> slots(items.size());
  arena.execute([&] {
    tbb::parallel_for(std::size_t{0}, items.size(), [&](std::size_t i) {
      auto result = platform::run_guarded("per-file work", [&] { return work(items[i]); });
      if (result.ok()) {
        slots[i] = std::move(result).value();
      } else {
        log_escaped_worker_failure(result.failure().message);
      }
    });
  });
  std::vector<R> out;
  out.reserve(items.size());
  for (auto& slot : slots) {
    if (slot) out.push_back(std::move(*slot));
  }
  return out;
}

}  // namespace orvane::server::lsp
