// Stack segments for grow_stack: bounds per thread, switching with Boost.Context.
#include "platform/grow_stack.hpp"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <boost/context/detail/fcontext.hpp>
#include <cstdint>
#include <exception>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#define ORVANE_ASAN 1
#endif

namespace orvane::platform::stack_detail {

namespace ctx = boost::context::detail;

constinit thread_local std::uintptr_t t_stack_low = 0;

namespace {

constexpr std::size_t kGuardSize = 64 * 1024;

std::uintptr_t current_sp() noexcept {
  return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

std::uintptr_t thread_stack_low() noexcept {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* addr = nullptr;
    std::size_t size = 0;
    std::size_t guard = 0;
    const bool ok = pthread_attr_getstack(&attr, &addr, &size) == 0 && addr != nullptr;
    pthread_attr_getguardsize(&attr, &guard);
    pthread_attr_destroy(&attr);
    if (ok) return reinterpret_cast<std::uintptr_t>(addr) + guard;
  }
  // Unknown bounds: assume a small stack so that deep recursion moves to segments early.
  const std::uintptr_t sp = current_sp();
  return sp > 1024 * 1024 ? sp - 1024 * 1024 : 0;
}

struct Segment {
  char* base = nullptr;  // start of the mapping; the guard page sits here
  std::size_t size = 0;  // whole mapping, guard included
  char* low() const { return base + kGuardSize; }
  char* top() const { return base + size; }
  std::size_t usable() const { return size - kGuardSize; }
};

// A few released segments per thread, so recursion hovering at a boundary
// does not map and unmap on every step.
struct SegmentCache {
  std::vector<Segment> free;
  ~SegmentCache() {
    for (const Segment& s : free) munmap(s.base, s.size);
  }
};
thread_local SegmentCache t_cache;

Segment acquire_segment() {
  if (!t_cache.free.empty()) {
    Segment s = t_cache.free.back();
    t_cache.free.pop_back();
    return s;
  }
  const std::size_t size = kSegmentSize + kGuardSize;
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                 -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  mprotect(p, kGuardSize, PROT_NONE);
  return Segment{static_cast<char*>(p), size};
}

void release_segment(const Segment& s) {
#ifdef ORVANE_ASAN
  // Frames abandoned on the segment leave poisoned shadow behind.
  __asan_unpoison_memory_region(s.low(), s.usable());
#endif
  if (t_cache.free.size() < 2) {
    t_cache.free.push_back(s);
  } else {
    munmap(s.base, s.size);
  }
}

struct Call {
  void (*fn)(void*);
  void* arg;
  std::exception_ptr error;
  ctx::fcontext_t caller = nullptr;
#ifdef ORVANE_ASAN
  const void* caller_bottom = nullptr;
  std::size_t caller_size = 0;
#endif
};

void segment_entry(ctx::transfer_t t) {
  auto* call = static_cast<Call*>(t.data);
  call->caller = t.fctx;
#ifdef ORVANE_ASAN
  __sanitizer_finish_switch_fiber(nullptr, &call->caller_bottom, &call->caller_size);
#endif
  try {
    call->fn(call->arg);
  } catch (...) {
    call->error = std::current_exception();
  }
#ifdef ORVANE_ASAN
  // nullptr: this segment is finished and will not be switched back to.
  __sanitizer_start_switch_fiber(nullptr, call->caller_bottom, call->caller_size);
#endif
  ctx::jump_fcontext(call->caller, nullptr);
  __builtin_unreachable();
}

}  // namespace

std::uintptr_t load_stack_low() noexcept {
  t_stack_low = thread_stack_low();
  return t_stack_low;
}

void run_on_fresh_segment(void (*fn)(void*), void* arg) {
  if (t_stack_low == 0) t_stack_low = thread_stack_low();
  const Segment seg = acquire_segment();
  const std::uintptr_t saved_low = t_stack_low;
  t_stack_low = reinterpret_cast<std::uintptr_t>(seg.low());

  Call call{fn, arg, nullptr};
  ctx::fcontext_t target = ctx::make_fcontext(seg.top(), seg.usable(), &segment_entry);
#ifdef ORVANE_ASAN
  void* fake_stack = nullptr;
  __sanitizer_start_switch_fiber(&fake_stack, seg.low(), seg.usable());
#endif
  ctx::jump_fcontext(target, &call);
#ifdef ORVANE_ASAN
  __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
#endif

  t_stack_low = saved_low;
  release_segment(seg);
  if (call.error) std::rethrow_exception(call.error);
}

}  // namespace orvane::platform::stack_detail
