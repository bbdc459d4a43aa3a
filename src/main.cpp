// Process entry of the orvane_ls executable.
#include "cli/entry.hpp"
#include "platform/memory_hooks.hpp"

#ifdef ORVANE_USE_MIMALLOC
#include <mimalloc.h>

namespace {

void mi_collect_now() { mi_collect(true); }
// Debian's mimalloc 2.0.9 calls the purge delay "decommit delay".
long mi_get_purge_delay() { return mi_option_get(mi_option_decommit_delay); }
void mi_set_purge_delay(long value) { mi_option_set(mi_option_decommit_delay, value); }

}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef ORVANE_USE_MIMALLOC
  orvane::platform::set_allocator_backend({&mi_collect_now, &mi_get_purge_delay, &mi_set_purge_delay});
#endif
  orvane::cli::main_entry(argc, argv);
}
