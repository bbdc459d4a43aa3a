// Memory hook slot and the allocator operations behind it.
#include "platform/memory_hooks.hpp"

#include <atomic>
#include <mutex>

namespace orvane::platform {

namespace {

AllocatorBackend g_backend;  // written once by the executable before any thread starts
std::once_flag g_hooks_once;
MemoryHooks g_hooks;
std::atomic<const MemoryHooks*> g_hooks_ptr{nullptr};

long saved_purge_delay() {
  // Read once, on the first set_eager_purge call, whichever thread makes it.
  static const long saved = g_backend.get_purge_delay ? g_backend.get_purge_delay() : 0;
  return saved;
}

}  // namespace

void set_allocator_backend(AllocatorBackend backend) { g_backend = backend; }

const AllocatorBackend& allocator_backend() { return g_backend; }

long usual_purge_delay() { return saved_purge_delay(); }

void collect_memory() {
  if (g_backend.collect) g_backend.collect();
}

void set_eager_purge(bool eager) {
  const long before = saved_purge_delay();
  if (g_backend.set_purge_delay) g_backend.set_purge_delay(eager ? 0 : before);
}

bool install_memory_hooks(MemoryHooks hooks) {
  bool filled = false;
  std::call_once(g_hooks_once, [&] {
    g_hooks = hooks;
    g_hooks_ptr.store(&g_hooks, std::memory_order_release);
    filled = true;
  });
  return filled;
}

const MemoryHooks* memory_hooks() { return g_hooks_ptr.load(std::memory_order_acquire); }

}  // namespace orvane::platform
