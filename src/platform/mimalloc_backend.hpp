// mimalloc as the allocator behind the memory hooks, for executables that link it first.
#pragma once

#include <mimalloc.h>

#include "platform/memory_hooks.hpp"

namespace orvane::platform {

namespace mimalloc_detail {
// The settings a bulk load replaces, kept for its end.
inline long g_large_pages_before = 0;
inline long g_commit_delay_before = 0;

inline void set_bulk_load(bool on) {
  if (on) {
    g_large_pages_before = mi_option_get(mi_option_large_os_pages);
    g_commit_delay_before = mi_option_get(mi_option_eager_commit_delay);
    mi_option_set(mi_option_large_os_pages, 1);
    // A thread's first segment is otherwise committed lazily, in small pages.
    mi_option_set(mi_option_eager_commit_delay, 0);
  } else {
    mi_option_set(mi_option_large_os_pages, g_large_pages_before);
    mi_option_set(mi_option_eager_commit_delay, g_commit_delay_before);
  }
}
}  // namespace mimalloc_detail

inline AllocatorBackend mimalloc_backend() {
  // Debian's mimalloc 2.0.9 calls the purge delay "decommit delay".
  return AllocatorBackend{
      [] { mi_collect(true); },
      [] { return mi_option_get(mi_option_decommit_delay); },
      [](long value) { mi_option_set(mi_option_decommit_delay, value); },
      &mimalloc_detail::set_bulk_load,
  };
}

}  // namespace orvane::platform
