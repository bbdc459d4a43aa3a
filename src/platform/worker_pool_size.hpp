// The size of the data-parallel worker pool, from ORVANE_LS_THREADS.
#pragma once

#include <cstddef>
#include <optional>

namespace orvane::platform {

// A positive decimal number of worker threads, or nullopt for anything else.
std::optional<std::size_t> parse_worker_pool_size(const char* text);

// ORVANE_LS_THREADS when it names a valid size, else nullopt (the pool's default).
std::optional<std::size_t> worker_pool_size_from_env();

}  // namespace orvane::platform
