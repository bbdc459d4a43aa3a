// Deep recursion through grow_stack: depth, exceptions, return values.
#include "platform/grow_stack.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using orvane::platform::grow_stack;

// Not a tail call: the addition happens after the recursive step returns.
std::size_t depth(std::size_t n) {
  if (n == 0) return 0;
  volatile char pad[64] = {};
  return grow_stack([&] { return depth(n - 1); }) + 1 + pad[0];
}

void throw_at_bottom(std::size_t n) {
  if (n == 0) throw std::runtime_error("bottom reached");
  grow_stack([&] { throw_at_bottom(n - 1); });
}

TEST(GrowStack, MillionLevelsDeep) { EXPECT_EQ(depth(1'000'000), 1'000'000u); }

TEST(GrowStack, ExceptionFromDeepInsideReachesTheCaller) {
  try {
    throw_at_bottom(200'000);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "bottom reached");
  }
  // The thread keeps working after segments were abandoned by the exception.
  EXPECT_EQ(depth(100'000), 100'000u);
}

TEST(GrowStack, ReferencesAndMoveOnlyValuesPassThrough) {
  int target = 0;
  std::function<int&(int)> ref = [&](int n) -> int& { return n == 0 ? target : grow_stack([&]() -> int& { return ref(n - 1); }); };
  ref(100'000) = 7;
  EXPECT_EQ(target, 7);

  std::function<std::unique_ptr<std::string>(int)> make = [&](int n) {
    return n == 0 ? std::make_unique<std::string>("leaf") : grow_stack([&] { return make(n - 1); });
  };
  EXPECT_EQ(*make(100'000), "leaf");
}

TEST(GrowStack, WorksOnOtherThreadsWithSmallStacks) {
  std::size_t result = 0;
  std::thread t([&] { result = depth(300'000); });
  t.join();
  EXPECT_EQ(result, 300'000u);
}

// The bound is read on a thread's first check and put back when a segment returns:
// a shallow frame is never low, before and after deep recursion, on any thread.
TEST(GrowStack, ShallowFramesAreNotLow) {
  using orvane::platform::stack_detail::stack_is_low;
  auto check = [] {
    EXPECT_FALSE(stack_is_low());
    EXPECT_EQ(depth(300'000), 300'000u);
    EXPECT_FALSE(stack_is_low());
  };
  check();
  std::thread t(check);
  t.join();
}

// The check without a call counts unread bounds as low, so a fast path built on it
// sends a thread's first step the checked way, which reads them.
TEST(GrowStack, UncheckedTestIsLowUntilBoundsAreRead) {
  using orvane::platform::stack_detail::stack_is_low;
  using orvane::platform::stack_detail::stack_may_be_low;
  std::thread t([] {
    EXPECT_TRUE(stack_may_be_low());
    EXPECT_FALSE(stack_is_low());
    EXPECT_FALSE(stack_may_be_low());
    EXPECT_EQ(depth(300'000), 300'000u);
    EXPECT_FALSE(stack_may_be_low());
  });
  t.join();
}

thread_local int t_marker = 0;

TEST(GrowStack, ThreadLocalsStayValidOnSegments) {
  t_marker = 42;
  std::function<int(int)> read = [&](int n) { return n == 0 ? t_marker : grow_stack([&] { return read(n - 1); }); };
  EXPECT_EQ(read(200'000), 42);
}

}  // namespace
