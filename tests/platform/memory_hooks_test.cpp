// Memory hooks: the slot fills once; eager purging restores the earlier delay.
#include "platform/memory_hooks.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace orvane::platform;

// The child's failures, written to its standard error so the parent shows them.
template <class Body>
[[noreturn]] void run_and_exit(Body body) {
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter capture(&failures);
    body();
  }
  for (int i = 0; i < failures.size(); ++i) {
    const auto& f = failures.GetTestPartResult(i);
    std::fprintf(stderr, "%s:%d: %s\n", f.file_name() ? f.file_name() : "?", f.line_number(), f.message());
  }
  std::fflush(stderr);
  std::_Exit(failures.size() == 0 ? 0 : 1);
}

// The hook slot and the saved purge delay are set once per process, so each check runs in a
// process of its own: "threadsafe" death tests start the test binary anew for the statement,
// whatever earlier tests (or an earlier --gtest_repeat round) did to this one.
template <class Body>
void in_fresh_process(Body body) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run_and_exit(body), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

long g_delay = 25;
int g_collects = 0;

TEST(MemoryHooks, EagerPurgeRestoresTheDelayReadOnTheFirstCall) {
  in_fresh_process([] {
    set_allocator_backend({[] { ++g_collects; }, [] { return g_delay; }, [](long v) { g_delay = v; }});
    set_eager_purge(true);
    EXPECT_EQ(g_delay, 0);
    g_delay = 99;  // changes after the first call are not the "earlier" value
    set_eager_purge(false);
    EXPECT_EQ(g_delay, 25);
    set_eager_purge(true);
    set_eager_purge(true);
    set_eager_purge(false);
    EXPECT_EQ(g_delay, 25);
    collect_memory();
    EXPECT_EQ(g_collects, 1);
  });
}

TEST(MemoryHooks, SlotIsFilledOnce) {
  in_fresh_process([] {
    EXPECT_EQ(memory_hooks(), nullptr);
    EXPECT_TRUE(install_memory_hooks({&collect_memory, &set_eager_purge}));
    EXPECT_FALSE(install_memory_hooks({nullptr, nullptr}));
    ASSERT_NE(memory_hooks(), nullptr);
    EXPECT_EQ(memory_hooks()->collect_memory, &collect_memory);
    EXPECT_EQ(memory_hooks()->set_eager_purge, &set_eager_purge);
  });
}

}  // namespace
