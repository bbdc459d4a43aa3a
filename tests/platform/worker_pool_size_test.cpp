// ORVANE_LS_THREADS values: only positive decimal numbers count.
#include "platform/worker_pool_size.hpp"

#include <gtest/gtest.h>

namespace {

using orvane::platform::parse_worker_pool_size;

TEST(WorkerPoolSize, Values) {
  EXPECT_EQ(parse_worker_pool_size("4"), 4u);
  EXPECT_EQ(parse_worker_pool_size(" 12 "), 12u);
  for (const char* bad : {"", "0", "-2", "four", "3x", "99999999999999999999"}) {
    EXPECT_FALSE(parse_worker_pool_size(bad).has_value()) << bad;
  }
  EXPECT_FALSE(parse_worker_pool_size(nullptr).has_value());
}

}  // namespace
