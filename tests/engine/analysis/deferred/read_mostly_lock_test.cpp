// The result cache's lock: writers exclude readers and each other, and get in under load.
#include "engine/analysis/deferred/read_mostly_lock.hpp"

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace orvane::engine::analysis::deferred {
namespace {

TEST(ReadMostlyLockTest, ReadersNeverSeeAHalfDoneWriteAndWritersGetIn) {
  ReadMostlyLock lock;
  std::uint64_t a = 0;
  std::uint64_t b = 0;  // always equal to `a` outside a write
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 6; ++i) {
    readers.emplace_back([&] {
      while (!stop.load(std::memory_order_relaxed)) {
        std::shared_lock read(lock);
        if (a != b) torn.fetch_add(1);
      }
    });
  }
  std::vector<std::thread> writers;
  for (int i = 0; i < 2; ++i) {
    writers.emplace_back([&] {
      // Readers never pause; the writers must still finish.
      for (int n = 0; n < 2000; ++n) {
        std::unique_lock write(lock);
        ++a;
        std::this_thread::yield();
        ++b;
      }
    });
  }
  for (auto& w : writers) w.join();
  stop = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(a, 4000u);
  EXPECT_EQ(b, 4000u);
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred
