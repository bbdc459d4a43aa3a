// The release thread: where a dropped value is freed, values others hold, and shutdown.
#include "server/lsp/main_loop/background_release.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace orvane::server::lsp {
namespace {

// Records the thread its destructor ran on and counts destructions.
struct Tracked {
  Tracked(std::atomic<int>* count, std::optional<std::thread::id>* on, std::chrono::milliseconds wait = {})
      : destroyed(count), destroyed_on(on), linger(wait) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  std::atomic<int>* destroyed;
  std::optional<std::thread::id>* destroyed_on;
  std::chrono::milliseconds linger;
  ~Tracked() {
    if (linger.count() > 0) std::this_thread::sleep_for(linger);
    if (destroyed_on) *destroyed_on = std::this_thread::get_id();
    destroyed->fetch_add(1);
  }
};

TEST(BackgroundRelease, TheLastReferenceIsFreedOnTheReleaseThread) {
  std::atomic<int> destroyed{0};
  std::optional<std::thread::id> destroyed_on;
  BackgroundRelease release;
  release.release(std::make_shared<const Tracked>(&destroyed, &destroyed_on));
  release.wait_idle();
  EXPECT_EQ(destroyed.load(), 1);
  ASSERT_TRUE(destroyed_on.has_value());
  EXPECT_NE(*destroyed_on, std::this_thread::get_id());
  EXPECT_EQ(release.released(), 1u);

  // Nothing to release: no value is counted.
  release.release(nullptr);
  release.wait_idle();
  EXPECT_EQ(release.released(), 1u);
}

TEST(BackgroundRelease, AValueOthersStillHoldStaysWithThem) {
  std::atomic<int> destroyed{0};
  std::optional<std::thread::id> destroyed_on;
  BackgroundRelease release;
  auto held = std::make_shared<const Tracked>(&destroyed, &destroyed_on);
  release.release(held);
  release.wait_idle();
  EXPECT_EQ(destroyed.load(), 0);
  EXPECT_EQ(release.released(), 0u);
  held.reset();
  EXPECT_EQ(destroyed.load(), 1);
  EXPECT_EQ(destroyed_on, std::this_thread::get_id());
}

TEST(BackgroundRelease, ShutdownFreesEverythingStillQueued) {
  std::atomic<int> destroyed{0};
  {
    BackgroundRelease release;
    // Slow releases, so some are still queued when the owner goes away.
    for (int i = 0; i < 8; ++i) {
      release.release(std::make_shared<const Tracked>(&destroyed, nullptr, std::chrono::milliseconds(5)));
    }
  }
  EXPECT_EQ(destroyed.load(), 8);

  // An owner that never released anything started no thread and ends at once.
  { BackgroundRelease unused; }
}

}  // namespace
}  // namespace orvane::server::lsp
