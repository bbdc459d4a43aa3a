// Memory hooks: the slot fills once; eager purging restores the earlier delay.
#include "platform/memory_hooks.hpp"

#include <gtest/gtest.h>

namespace {

using namespace orvane::platform;

long g_delay = 25;
int g_collects = 0;

TEST(MemoryHooks, EagerPurgeRestoresTheDelayReadOnTheFirstCall) {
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
}

TEST(MemoryHooks, SlotIsFilledOnce) {
  EXPECT_EQ(memory_hooks(), nullptr);
  EXPECT_TRUE(install_memory_hooks({&collect_memory, &set_eager_purge}));
  EXPECT_FALSE(install_memory_hooks({nullptr, nullptr}));
  ASSERT_NE(memory_hooks(), nullptr);
  EXPECT_EQ(memory_hooks()->collect_memory, &collect_memory);
}

}  // namespace
