// A reader-writer lock for the hot result cache: readers count on their own cache line, so
// probes from many threads do not contend; a waiting writer stops new readers, so it is
// never starved.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace orvane::engine::analysis::deferred {

class ReadMostlyLock {
 public:
  ReadMostlyLock() = default;
  ReadMostlyLock(const ReadMostlyLock&) = delete;
  ReadMostlyLock& operator=(const ReadMostlyLock&) = delete;

  // Shared side (std::shared_lock); not recursive: a thread holding it must not take it again.
  void lock_shared() noexcept;
  void unlock_shared() noexcept;
  // Exclusive side (std::unique_lock); writers queue on a mutex, then wait out the readers.
  void lock();
  void unlock() noexcept;

 private:
  static constexpr std::size_t kSlots = 64;
  struct alignas(64) Slot {
    std::atomic<std::uint32_t> readers{0};
  };
  static std::size_t thread_slot() noexcept;

  std::array<Slot, kSlots> slots_{};
  alignas(64) std::atomic<bool> writer_{false};
  std::mutex writers_;
};

}  // namespace orvane::engine::analysis::deferred
