// ORVANE_LS_THREADS values: only positive decimal numbers count; else the usable cores.
#include "platform/worker_pool_size.hpp"

#include <gtest/gtest.h>

namespace {

using orvane::platform::parse_worker_pool_size;
using orvane::platform::worker_thread_count_from;

// Checks parse_worker_pool_size, which gives a positive number or nothing, and
// worker_thread_count_from, which uses that number or else the core count passed in.
TEST(WorkerPoolSize, Values) {
  EXPECT_EQ(parse_worker_pool_size("4"), 4u);
  EXPECT_EQ(parse_worker_pool_size(" 12 "), 12u);
  // The last value does not fit in 64 bits; it is refused, not clamped.
  for (const char* bad : {"", "0", "-2", "four", "3x", "99999999999999999999"}) {
    EXPECT_FALSE(parse_worker_pool_size(bad).has_value()) << bad;
  }
  EXPECT_FALSE(parse_worker_pool_size(nullptr).has_value());
}

TEST(WorkerPoolSize, ThreadsFromTheValueElseTheCores) {
  EXPECT_EQ(worker_thread_count_from(nullptr, 8), 8u);
  EXPECT_EQ(worker_thread_count_from("3", 8), 3u);
  EXPECT_EQ(worker_thread_count_from(" 3 ", 8), 3u);
  EXPECT_EQ(worker_thread_count_from("0", 8), 8u);
  EXPECT_EQ(worker_thread_count_from("-2", 8), 8u);
  EXPECT_EQ(worker_thread_count_from("4x", 8), 8u);
  EXPECT_EQ(worker_thread_count_from("", 8), 8u);
  // A readable but huge number is cut to 256; it does not fall back to the 8 cores.
  EXPECT_EQ(worker_thread_count_from("100000", 8), 256u);
  // Zero cores still give one thread.
  EXPECT_EQ(worker_thread_count_from(nullptr, 0), 1u);
}

}  // namespace
