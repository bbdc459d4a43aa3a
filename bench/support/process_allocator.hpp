// Wires the allocator and the memory hooks as the executable does, so a benchmark's memory
// is given back the way the running server gives it back.
#pragma once

#include "platform/memory_hooks.hpp"

#ifdef ORVANE_USE_MIMALLOC
#include <mimalloc.h>
#endif

namespace orvane::bench {

inline void use_process_allocator() {
#ifdef ORVANE_USE_MIMALLOC
  platform::set_allocator_backend({[] { mi_collect(true); }, [] { return mi_option_get(mi_option_decommit_delay); },
                                   [](long value) { mi_option_set(mi_option_decommit_delay, value); }});
#endif
  platform::install_memory_hooks({&platform::collect_memory, &platform::set_eager_purge});
}

}  // namespace orvane::bench
