// The process-wide pool of the background warm-up.
#include "workspace/background/warm_pool.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/guard.hpp"
#include "platform/invariant.hpp"
#include "platform/log.hpp"
#include "platform/memory_hooks.hpp"

namespace orvane::workspace {
namespace {

// Builds one task arena on the first request and hands the same one to every caller, with a
// one-thread arena as the fallback when the requested size fails to build. The finished arena is
// also published through an atomic pointer, so that memory release can find it without creating
// it.
constexpr std::string_view WARM_POOL_SCAN_TARGET = "orvane_lsp::lsp::main_loop::scan";

std::atomic<std::size_t> pools_made{0};
std::atomic<tbb::task_arena*> made_pool{nullptr};

tbb::task_arena* make_pool(std::size_t threads) {
  auto built = platform::run_guarded("warm pool", [&] {
    auto* arena = new tbb::task_arena(static_cast<int>(threads));  // kept for the process's life
    arena->initialize();
    return arena;
  });
  if (built.ok()) return built.value();
  platform::log_warn(WARM_POOL_SCAN_TARGET, "Failed to build warm thread pool ({}), falling back to single-threaded",
                     built.failure().message);
  auto single = platform::run_guarded("warm pool", [] {
    auto* arena = new tbb::task_arena(1);
    arena->initialize();
    return arena;
  });
  if (!single.ok()) platform::invariant_stop("single-threaded pool should always build");
  return single.value();
}

}  // namespace

// Leaves one processor free: 8 give 7 threads, while 1 and 0 both give 1, since the subtraction is
// not reached for 0 and so cannot wrap.
std::size_t warm_thread_count(std::size_t processors) { return processors > 1 ? processors - 1 : 1; }

tbb::task_arena& warm_thread_pool(std::size_t threads) {
  static std::once_flag once;
  static tbb::task_arena* pool = nullptr;
  std::call_once(once, [&] {
    pool = make_pool(threads);
    // The release store pairs with the acquire load in release_warm_pool_memory, so a thread that
    // sees the pointer also sees the initialized arena.
    made_pool.store(pool, std::memory_order_release);
    pools_made.fetch_add(1);
  });
  return *pool;
}

std::size_t warm_pools_made() { return pools_made.load(); }

void release_warm_pool_memory() {
  const auto* hooks = platform::memory_hooks();
  tbb::task_arena* pool = made_pool.load(std::memory_order_acquire);
  if (pool && hooks && hooks->collect_memory) (void)collect_on_every_thread(*pool, hooks->collect_memory);
}

}  // namespace orvane::workspace
