// The warm pool's size: one thread fewer than the processors, never none.
#include "workspace/background/warm_pool.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>

namespace orvane::workspace {
namespace {

TEST(WarmPool, OneThreadFewerThanProcessorsAndAtLeastOne) {
  const std::pair<std::size_t, std::size_t> cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {16, 15}};
  for (const auto& [processors, threads] : cases) EXPECT_EQ(warm_thread_count(processors), threads) << processors;
}

}  // namespace
}  // namespace orvane::workspace
