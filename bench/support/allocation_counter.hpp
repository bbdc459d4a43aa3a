// Counts heap allocations and their bytes, so a benchmark can report them per call or per statement,
// and the bytes held at a moment (live_bytes: usable sizes, so what a structure really holds).
// Replaces the global operator new in all its forms, aligned ones too (mimalloc, linked first,
// would otherwise serve some of them uncounted while the frees below still subtract them, and a
// structure that takes aligned blocks would look smaller than it is): include it in exactly one
// file of a benchmark binary.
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
// The most `g_live_bytes` reached since the last `reset_peak_live_bytes`.
inline std::atomic<std::ptrdiff_t> g_peak_live_bytes{0};
inline std::size_t allocations() { return g_allocations.load(std::memory_order_relaxed); }
inline std::size_t allocated_bytes() { return g_allocated_bytes.load(std::memory_order_relaxed); }
inline std::ptrdiff_t live_bytes() { return g_live_bytes.load(std::memory_order_relaxed); }
inline std::ptrdiff_t peak_live_bytes() { return g_peak_live_bytes.load(std::memory_order_relaxed); }
inline void reset_peak_live_bytes() { g_peak_live_bytes.store(live_bytes(), std::memory_order_relaxed); }
// Off, allocations and frees go straight to malloc and free: timed runs then pay nothing for
// the counting. The counts only stay true over a stretch that frees what it allocated itself.
inline void set_counting(bool on) { g_counting.store(on, std::memory_order_relaxed); }
inline void* counted(void* p, std::size_t size) {
  if (!p) throw std::bad_alloc();
  if (g_counting.load(std::memory_order_relaxed)) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_allocated_bytes.fetch_add(size, std::memory_order_relaxed);
    const auto usable = static_cast<std::ptrdiff_t>(malloc_usable_size(p));
    const std::ptrdiff_t live = g_live_bytes.fetch_add(usable, std::memory_order_relaxed) + usable;
    std::ptrdiff_t peak = g_peak_live_bytes.load(std::memory_order_relaxed);
    while (live > peak && !g_peak_live_bytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
  }
  return p;
}
inline void release_counted(void* p) noexcept {
  if (!p) return;
  if (g_counting.load(std::memory_order_relaxed))
    g_live_bytes.fetch_sub(static_cast<std::ptrdiff_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
}  // namespace orvane::bench

void* operator new(std::size_t size) {
  return orvane::bench::counted(std::malloc(size == 0 ? 1 : size), size);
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
void* operator new(std::size_t size, std::align_val_t align) {
  // aligned_alloc wants a size that is a multiple of the alignment.
  const auto a = static_cast<std::size_t>(align);
  const std::size_t rounded = size == 0 ? a : (size + a - 1) / a * a;
  return orvane::bench::counted(std::aligned_alloc(a, rounded), size);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size, align);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t& tag) noexcept {
  return ::operator new(size, align, tag);
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { orvane::bench::release_counted(p); }
void operator delete(void* p, std::size_t) noexcept { orvane::bench::release_counted(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { orvane::bench::release_counted(p); }
void operator delete[](void* p) noexcept { orvane::bench::release_counted(p); }
void operator delete[](void* p, std::size_t) noexcept { orvane::bench::release_counted(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { orvane::bench::release_counted(p); }
void operator delete(void* p, std::align_val_t) noexcept { orvane::bench::release_counted(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { orvane::bench::release_counted(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { orvane::bench::release_counted(p); }
void operator delete[](void* p, std::align_val_t) noexcept { orvane::bench::release_counted(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { orvane::bench::release_counted(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  orvane::bench::release_counted(p);
}
#pragma GCC diagnostic pop
