// The allocator's memory operations and the process-wide, set-once slot of
// memory hooks that the language server reads.
#pragma once

namespace orvane::platform {

// Collects the calling thread's heap at once and with force.
void collect_memory();
// true: freed memory goes back to the system at once (purge delay 0);
// false: the purge delay the allocator had before the first call.
void set_eager_purge(bool eager);
// The purge delay the allocator had before the first set_eager_purge call (read
// now when none came yet); 0 without a backend.
long usual_purge_delay();

struct MemoryHooks {
  void (*collect_memory)() = nullptr;
  void (*set_eager_purge)(bool) = nullptr;
};

// Fills the slot unless it is already filled; true when this call filled it.
bool install_memory_hooks(MemoryHooks hooks);
// The installed hooks, or nullptr before installation.
const MemoryHooks* memory_hooks();

// The allocator behind collect_memory and set_eager_purge. The executable
// registers mimalloc here before anything else runs; without a backend both
// operations do nothing.
struct AllocatorBackend {
  void (*collect)() = nullptr;
  long (*get_purge_delay)() = nullptr;
  void (*set_purge_delay)(long) = nullptr;
  // true: fresh memory comes in large OS pages, committed at once, on every thread
  // (its earlier settings are kept); false: those settings back.
  void (*set_bulk_load)(bool) = nullptr;
};
// The registered backend (all members null before registration).
const AllocatorBackend& allocator_backend();
void set_allocator_backend(AllocatorBackend backend);

}  // namespace orvane::platform
