// Wires the allocator and the memory hooks as the executable does, so a benchmark's memory
// is given back the way the running server gives it back.
#pragma once

#include "platform/memory_hooks.hpp"

#ifdef ORVANE_USE_MIMALLOC
#include "platform/mimalloc_backend.hpp"
#endif

namespace orvane::bench {

inline void use_process_allocator() {
#ifdef ORVANE_USE_MIMALLOC
  platform::set_allocator_backend(platform::mimalloc_backend());
#endif
  platform::install_memory_hooks({&platform::collect_memory, &platform::set_eager_purge});
}

}  // namespace orvane::bench
