// Page prefaulting through madvise: a failure (an old kernel) only leaves pages to fault singly.
#include "syntax/page_prefault.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace orvane::syntax {

namespace {

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14
#endif

std::uintptr_t page_size() {
  static const std::uintptr_t size = [] {
    const long s = ::sysconf(_SC_PAGESIZE);
    return s > 0 ? static_cast<std::uintptr_t>(s) : std::uintptr_t{4096};
  }();
  return size;
}

std::atomic_bool g_unsupported{false};

}  // namespace

void PagePrefault::ahead(const void* data, std::size_t bytes) {
  if (g_unsupported.load(std::memory_order_relaxed)) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t page = page_size();
  if (begin != buffer_) {
    // Only pages wholly inside the buffer: the ones it shares may belong to other blocks.
    buffer_ = begin;
    mapped_until_ = (begin + page - 1) & ~(page - 1);
  }
  const std::uintptr_t end = (begin + bytes) & ~(page - 1);
  if (end <= mapped_until_) return;
  if (::madvise(reinterpret_cast<void*>(mapped_until_), end - mapped_until_, MADV_POPULATE_WRITE) != 0 &&
      errno == EINVAL) {
    g_unsupported.store(true, std::memory_order_relaxed);
  }
  mapped_until_ = end;
}

}  // namespace orvane::syntax
