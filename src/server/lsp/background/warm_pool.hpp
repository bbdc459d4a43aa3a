// The process-wide pool of the background warm-up, apart from the request pool so a warm-up
// never delays the answers the editor waits for.
#pragma once

#include <cstddef>

#include <tbb/task_arena.h>

#include "server/lsp/worker_pool.hpp"

namespace orvane::server::lsp {

// One thread fewer than `processors`, at least one.
std::size_t warm_thread_count(std::size_t processors);

// The warm pool, made on the first call with `threads` threads; later calls get the same pool
// whatever they pass.
tbb::task_arena& warm_thread_pool(std::size_t threads);

// How many times a warm pool was made in this process.
std::size_t warm_pools_made();

}  // namespace orvane::server::lsp
