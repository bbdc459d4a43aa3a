// Bulk loads: the allocator settings hold for the load alone, which runs on a thread of its own.
#include "platform/bulk_load.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "platform/fresh_process.hpp"
#include "platform/memory_hooks.hpp"

namespace {

using namespace orvane::platform;
using orvane::platform::testing::in_fresh_process;

long g_backend_delay = 25;
bool g_bulk = false;

void use_fake_backend() {
  set_allocator_backend({nullptr, [] { return g_backend_delay; }, [](long v) { g_backend_delay = v; },
                         [](bool on) { g_bulk = on; }});
}

TEST(BulkLoad, ScopeHoldsPurgingAndRestoresTheSettings) {
  struct Case {
    bool eager;
    long delay_outside;
  };
  // With eager purging the delay is 0 outside, so the scope must raise it to 25 and then put 0
  // back. In the usual case it is 25 throughout, and only g_bulk shows that the scope took effect.
  for (const Case c : {Case{true, 0}, Case{false, 25}}) {
    SCOPED_TRACE(c.eager ? "eager purging" : "usual purging");
    in_fresh_process([c] {
      use_fake_backend();
      set_eager_purge(c.eager);
      ASSERT_EQ(g_backend_delay, c.delay_outside);
      {
        const BulkLoadScope scope;
        EXPECT_EQ(g_backend_delay, 25);
        EXPECT_TRUE(g_bulk);
      }
      EXPECT_EQ(g_backend_delay, c.delay_outside);
      EXPECT_FALSE(g_bulk);
    });
  }
}

TEST(BulkLoad, RunsOnAnotherThreadInsideTheScope) {
  in_fresh_process([] {
    use_fake_backend();
    set_eager_purge(true);
    const std::thread::id caller = std::this_thread::get_id();
    // The callable borrows `caller` by reference, which works because run_bulk_load returns only
    // once it has the callable's result.
    const std::string got = run_bulk_load([&] {
      EXPECT_NE(std::this_thread::get_id(), caller);
      EXPECT_TRUE(g_bulk);
      EXPECT_EQ(g_backend_delay, 25);
      return std::string(100, 'x');
    });
    EXPECT_EQ(got, std::string(100, 'x'));
    EXPECT_FALSE(g_bulk);
    EXPECT_EQ(g_backend_delay, 0);
  });
}

TEST(BulkLoad, ThrownFailureReachesTheCallerAndSettingsComeBack) {
  in_fresh_process([] {
    use_fake_backend();
    set_eager_purge(true);
    // The return type is spelled out because a lambda that only throws would otherwise be deduced
    // as void.
    EXPECT_THROW((void)run_bulk_load([]() -> int { throw std::runtime_error("bad blob"); }), std::runtime_error);
    EXPECT_FALSE(g_bulk);
    EXPECT_EQ(g_backend_delay, 0);
  });
}

// Installs no backend. The fresh process matters here, as a fake one set by an earlier test would
// otherwise still be in place.
TEST(BulkLoad, WithoutBackendTheLoadStillRuns) {
  in_fresh_process([] { EXPECT_EQ(run_bulk_load([] { return 7; }), 7); });
}

}  // namespace
