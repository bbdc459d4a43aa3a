// Memory hooks: the slot fills once; eager purging restores the earlier delay.
#include "platform/memory_hooks.hpp"

#include <gtest/gtest.h>

#include "platform/fresh_process.hpp"

namespace {

using namespace orvane::platform;
using orvane::platform::testing::in_fresh_process;

// Runs the allocator hooks against a fake backend whose state is these two globals. Each test goes
// through in_fresh_process because the installed hooks and the remembered delay belong to the
// whole process and would leak from one test into the next.
long g_purge_delay = 25;
int g_collects = 0;

TEST(MemoryHooks, EagerPurgeRestoresTheDelayReadOnTheFirstCall) {
  in_fresh_process([] {
    set_allocator_backend({[] { ++g_collects; }, [] { return g_purge_delay; }, [](long v) { g_purge_delay = v; }});
    set_eager_purge(true);
    EXPECT_EQ(g_purge_delay, 0);
    g_purge_delay = 99;  // changes after the first call are not the "earlier" value
    set_eager_purge(false);
    EXPECT_EQ(g_purge_delay, 25);
    set_eager_purge(true);
    // The second true must not take the current 0 as the delay to restore, or the next false would
    // leave 0 instead of 25.
    set_eager_purge(true);
    set_eager_purge(false);
    EXPECT_EQ(g_purge_delay, 25);
    collect_memory();
    EXPECT_EQ(g_collects, 1);
  });
}

TEST(MemoryHooks, SlotIsFilledOnce) {
  in_fresh_process([] {
    EXPECT_EQ(memory_hooks(), nullptr);
    EXPECT_TRUE(install_memory_hooks({&collect_memory, &set_eager_purge}));
    // The refused install must leave the first pair in place, which the checks below confirm.
    EXPECT_FALSE(install_memory_hooks({nullptr, nullptr}));
    ASSERT_NE(memory_hooks(), nullptr);
    EXPECT_EQ(memory_hooks()->collect_memory, &collect_memory);
    EXPECT_EQ(memory_hooks()->set_eager_purge, &set_eager_purge);
  });
}

}  // namespace
