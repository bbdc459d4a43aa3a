// The size of the data-parallel worker pools: ORVANE_LS_THREADS, else the usable cores.
#pragma once

#include <cstddef>
#include <optional>

namespace orvane::platform {

// Most threads a pool is given, whatever ORVANE_LS_THREADS asks for.
inline constexpr std::size_t kMaxWorkerThreads = 256;

// A positive decimal number of worker threads, or nullopt for anything else.
std::optional<std::size_t> parse_worker_pool_size(const char* text);

// The cores this process may run on (its CPU affinity), at least 1.
std::size_t usable_core_count();

// Threads for `value` of ORVANE_LS_THREADS: a valid size capped at kMaxWorkerThreads, else
// `cores` (at least 1).
std::size_t worker_thread_count_from(const char* value, std::size_t cores);

// The threads of the process's worker pool, from ORVANE_LS_THREADS and the usable cores;
// every pool of the process is sized from this.
std::size_t worker_thread_count();

}  // namespace orvane::platform
