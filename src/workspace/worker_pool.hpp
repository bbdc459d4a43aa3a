// The data-parallel worker pool for per-file work (oneTBB), sized by ORVANE_LS_THREADS or
// the usable cores.
//
// Usage: auto results = map_files(paths, [&](const std::filesystem::path& p) -> std::optional<R> {...});
// runs one call per file on the pool and keeps the present results in input order.
// Per-file closures guard their own failures (run_isolated): an exception that escapes a
// closure is caught here, logged, and that file contributes nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "platform/guard.hpp"

namespace orvane::workspace {

inline constexpr std::string_view kWorkerThreadsVariable = "ORVANE_LS_THREADS";

// The process pool (created on first use, never destroyed), of platform::worker_thread_count()
// threads.
tbb::task_arena& worker_pool();

void log_escaped_worker_failure(std::string_view message);

// Runs `collect` once on every thread of `arena` (its workers and the calling thread), so
// each gives its own heap back. A thread that does not join within a short wait is skipped
// rather than waited for. Returns the number of threads that collected.
std::size_t collect_on_every_thread(tbb::task_arena& arena, void (*collect)());

// collect_on_every_thread on the pool with the installed `collect_memory` hook (none: no-op).
void release_worker_memory();

// Runs `work(items[i])` for every item on `arena`; returns the present results in input
// order. `work` returns std::optional<R>.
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

// `map_files_on` the process pool.
template <class T, class F>
auto map_files(std::span<const T> items, F&& work) {
  return map_files_on(worker_pool(), items, std::forward<F>(work));
}

template <class T, class F>
auto map_files(const std::vector<T>& items, F&& work) {
  return map_files(std::span<const T>(items), std::forward<F>(work));
}

// True when the text begins with "#!": such files have no content for the server.
inline bool starts_with_shebang(std::string_view text) { return text.size() >= 2 && text[0] == '#' && text[1] == '!'; }

// True when the name occurs in the text as a whole identifier (the bytes around it, if
// any, are neither ASCII letters, digits nor "_").
bool mentions_identifier(std::string_view text, std::string_view name);

template <class Names>
bool mentions_any_identifier(std::string_view text, const Names& names) {
  for (const auto& name : names) {
    if (mentions_identifier(text, name)) return true;
  }
  return false;
}

}  // namespace orvane::workspace
