// The process-wide pool of the background warm-up, apart from the request pool so a warm-up
// never delays the answers the editor waits for.
#pragma once

#include <cstddef>

#include <tbb/task_arena.h>

#include "workspace/worker_pool.hpp"

namespace orvane::workspace {

// One thread fewer than `processors`, at least one.
std::size_t warm_thread_count(std::size_t processors);

// The warm pool, made on the first call with `threads` threads; later calls get the same pool
// whatever they pass.
tbb::task_arena& warm_thread_pool(std::size_t threads);

// How many times a warm pool was made in this process.
std::size_t warm_pools_made();

// collect_on_every_thread on the warm pool with the installed `collect_memory` hook; nothing
// before the pool is made or without the hook. Only while no warm-up runs on the pool.
void release_warm_pool_memory();

}  // namespace orvane::workspace
