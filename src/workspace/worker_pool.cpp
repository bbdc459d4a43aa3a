// The worker pool and the per-file text tests of the background passes.
#include "workspace/worker_pool.hpp"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <tbb/global_control.h>

#include "platform/log.hpp"
#include "platform/memory_hooks.hpp"
#include "platform/worker_pool_size.hpp"

namespace orvane::workspace {

namespace {

bool is_identifier_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
}  // namespace

tbb::task_arena& worker_pool() {
  static tbb::task_arena* arena = [] {
    const std::size_t threads = platform::worker_thread_count();
    platform::log_debug("orvane_lsp::lsp::worker_pool", "worker pool: {} threads", threads);
    return new tbb::task_arena(static_cast<int>(threads));  // leaked: workers may run at exit
  }();
  return *arena;
}

std::size_t collect_on_every_thread(tbb::task_arena& arena, void (*collect)()) {
  if (!collect) return 0;
  // One task per slot; each task holds its thread until every slot has collected (or the
  // wait runs out), so no thread picks up two tasks while another thread gets none.
  static std::atomic<std::uint64_t> rounds{0};
  thread_local std::uint64_t collected_in = 0;
  const std::uint64_t round = rounds.fetch_add(1, std::memory_order_relaxed) + 1;
  // The process-wide thread limit can leave an arena fewer threads than slots.
  const auto slots = std::min(static_cast<std::size_t>(arena.max_concurrency()),
                              tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism));
  std::atomic<std::size_t> done{0};
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  arena.execute([&] {
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, slots, 1), [&](const tbb::blocked_range<std::size_t>&) {
      if (collected_in == round) return;
      collected_in = round;
      collect();
      done.fetch_add(1, std::memory_order_acq_rel);
      while (done.load(std::memory_order_acquire) < slots && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::yield();
      }
    }, tbb::simple_partitioner());
  });
  return done.load(std::memory_order_acquire);
}

void release_worker_memory() {
  const auto* hooks = platform::memory_hooks();
  if (hooks && hooks->collect_memory) (void)collect_on_every_thread(worker_pool(), hooks->collect_memory);
}

void log_escaped_worker_failure(std::string_view message) {
  platform::log_error("orvane_lsp::lsp::worker_pool", "per-file work failed outside its guard: {}", message);
}

bool mentions_identifier(std::string_view text, std::string_view name) {
  if (name.empty()) return false;
  std::size_t from = 0;
  for (;;) {
    const auto at = text.find(name, from);
    if (at == std::string_view::npos) return false;
    const bool left_ok = at == 0 || !is_identifier_char(text[at - 1]);
    const std::size_t after = at + name.size();
    const bool right_ok = after == text.size() || !is_identifier_char(text[after]);
    if (left_ok && right_ok) return true;
    from = at + 1;
  }
}

}  // namespace orvane::workspace
