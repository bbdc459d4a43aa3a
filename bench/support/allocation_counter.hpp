// Counts heap allocations and their bytes, so a benchmark can report them per call or per statement,
// and the bytes held at a moment (live_bytes: usable sizes, so what a structure really holds).
// Replaces the global operator new in all its unaligned forms (mimalloc, linked first, would
// otherwise serve some of them uncounted while the frees below still subtract them): include
// it in exactly one file of a benchmark binary.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace orvane::bench {
inline std::atomic<std::size_t> g_allocations{0};
inline std::atomic<std::size_t> g_allocated_bytes{0};
inline std::atomic<std::ptrdiff_t> g_live_bytes{0};
inline std::atomic<bool> g_counting{true};
inline std::size_t allocations() { return g_allocations.load(std::memory_order_relaxed); }
inline std::size_t allocated_bytes() { return g_allocated_bytes.load(std::memory_order_relaxed); }
inline std::ptrdiff_t live_bytes() { return g_live_bytes.load(std::memory_order_relaxed); }
// Off, allocations and frees go straight to malloc and free: timed runs then pay nothing for
// the counting. The counts only stay true over a stretch that frees what it allocated itself.
inline void set_counting(bool on) { g_counting.store(on, std::memory_order_relaxed); }
inline void release_counted(void* p) noexcept {
  if (!p) return;
  if (g_counting.load(std::memory_order_relaxed))
    g_live_bytes.fetch_sub(static_cast<std::ptrdiff_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
}  // namespace orvane::bench

void* operator new(std::size_t size) {
  if (!orvane::bench::g_counting.load(std::memory_order_relaxed)) {
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
  }
  orvane::bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  orvane::bench::g_allocated_bytes.fetch_add(size, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    orvane::bench::g_live_bytes.fetch_add(static_cast<std::ptrdiff_t>(malloc_usable_size(p)),
                                          std::memory_order_relaxed);
    return p;
  }
  throw std::bad_alloc();
}
// The standard library's temporary buffers (stable_sort's) come from the nothrow form.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { orvane::bench::release_counted(p); }
void operator delete(void* p, std::size_t) noexcept { orvane::bench::release_counted(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { orvane::bench::release_counted(p); }
void operator delete[](void* p) noexcept { orvane::bench::release_counted(p); }
void operator delete[](void* p, std::size_t) noexcept { orvane::bench::release_counted(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { orvane::bench::release_counted(p); }
#pragma GCC diagnostic pop
