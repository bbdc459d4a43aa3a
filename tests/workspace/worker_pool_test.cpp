// Worker pool: ordered collection, contained failures; whole-identifier search.
#include "workspace/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <stdexcept>
#include <string>

namespace orvane::workspace {
namespace {

TEST(WorkerPool, KeepsPresentResultsInInputOrderAndSurvivesEscapes) {
  std::vector<int> items;
  for (int i = 0; i < 1000; ++i) items.push_back(i);
  auto out = map_files(items, [](const int& i) -> std::optional<int> {
    if (i == 500) throw std::runtime_error("escaped");
    if (i % 3 == 0) return std::nullopt;
    return i * 2;
  });
  std::vector<int> expected;
  for (int i = 0; i < 1000; ++i) {
    if (i != 500 && i % 3 != 0) expected.push_back(i * 2);
  }
  EXPECT_EQ(out, expected);
}

std::mutex g_collectors_mutex;
std::set<std::thread::id> g_collectors;
std::atomic<int> g_collect_calls{0};

void record_collector() {
  g_collect_calls.fetch_add(1);
  std::lock_guard lock(g_collectors_mutex);
  g_collectors.insert(std::this_thread::get_id());
}

TEST(WorkerPool, CollectsMemoryOnEveryThreadOnce) {
  tbb::task_arena arena(2);  // CI may have two cores only
  // Warm the workers so the round does not depend on thread start-up.
  arena.execute([] { tbb::parallel_for(0, 64, [](int) {}); });
  // Reaching every thread is best effort within a bounded wait, so a loaded machine may
  // leave a worker out of one round; no thread may ever collect twice in one round.
  int full_rounds = 0;
  for (int round = 0; round < 20 && full_rounds < 2; ++round) {
    g_collectors.clear();
    g_collect_calls = 0;
    const std::size_t done = collect_on_every_thread(arena, &record_collector);
    ASSERT_GE(done, 1u);
    ASSERT_LE(done, 2u);
    EXPECT_EQ(g_collectors.size(), done);
    EXPECT_EQ(static_cast<std::size_t>(g_collect_calls.load()), done);
    EXPECT_TRUE(g_collectors.count(std::this_thread::get_id()));
    if (done == 2) ++full_rounds;
  }
  EXPECT_EQ(full_rounds, 2);
  EXPECT_EQ(collect_on_every_thread(arena, nullptr), 0u);
}

TEST(WholeIdentifier, Table) {
  const std::set<std::string> foo = {"Foo"};
  EXPECT_FALSE(mentions_any_identifier("local x = FooBar()", foo));
  EXPECT_TRUE(mentions_any_identifier("return x.Foo", foo));
  EXPECT_TRUE(mentions_any_identifier("Foo", foo));
  EXPECT_FALSE(mentions_any_identifier("_Foo Foo2 aFoo", foo));
  EXPECT_TRUE(mentions_any_identifier("FooFoo Foo", foo));
  EXPECT_TRUE(mentions_any_identifier("\xC3\xA9" "Foo", foo));  // non-ASCII separates
  EXPECT_FALSE(mentions_any_identifier("anything", std::set<std::string>{}));
  EXPECT_TRUE(starts_with_shebang("#!/bin/lua\n"));
  EXPECT_FALSE(starts_with_shebang("#"));
}

}  // namespace
}  // namespace orvane::workspace
