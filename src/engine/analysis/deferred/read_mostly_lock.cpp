// Per-slot reader counts and a writer flag, checked against each other in sequential order.
#include "engine/analysis/deferred/read_mostly_lock.hpp"

#include <thread>

namespace orvane::engine::analysis::deferred {

std::size_t ReadMostlyLock::thread_slot() noexcept {
  static std::atomic<std::size_t> next{0};
  // Fixed per thread: a stack switch on the same thread keeps its slot.
  thread_local const std::size_t slot = next.fetch_add(1, std::memory_order_relaxed) % kSlots;
  return slot;
}

void ReadMostlyLock::lock_shared() noexcept {
  std::atomic<std::uint32_t>& readers = slots_[thread_slot()].readers;
  for (;;) {
    // Count first, then look for a writer; the writer flags first, then counts. With
    // sequential consistency on both sides one of the two sees the other.
    readers.fetch_add(1, std::memory_order_seq_cst);
    if (!writer_.load(std::memory_order_seq_cst)) return;
    readers.fetch_sub(1, std::memory_order_seq_cst);
    writer_.wait(true, std::memory_order_acquire);
  }
}

void ReadMostlyLock::unlock_shared() noexcept {
  slots_[thread_slot()].readers.fetch_sub(1, std::memory_order_release);
}

void ReadMostlyLock::lock() {
  writers_.lock();
  writer_.store(true, std::memory_order_seq_cst);
  for (Slot& slot : slots_) {
    while (slot.readers.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
  }
}

void ReadMostlyLock::unlock() noexcept {
  writer_.store(false, std::memory_order_seq_cst);
  writer_.notify_all();
  writers_.unlock();
}

}  // namespace orvane::engine::analysis::deferred
