// The cache's path numbering: one id per path, sorted id lists, lookups and concurrent interning.
#include "engine/analysis/deferred/path_ids.hpp"

#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace orvane::engine::analysis::deferred {
namespace {

// Checks which path spellings share an id, how the id lists are ordered, and what happens when
// threads intern the same paths together. Ids are handed out by intern and intern_all, and the
// tests read them back through find or through a Reader built over the same PathIds. Each case
// starts with an empty PathIds, so no id carries over.
TEST(PathIdsTest, PathsEqualAsPathsShareOneId) {
  struct Case {
    const char* first;
    const char* second;
    bool same;
  };
  const Case cases[] = {
      {"addon/f.lua", "addon\\f.lua", true},
      {"addon/f.lua", "./addon/f.lua", true},
      {"addon/f.lua", "addon/g.lua", false},
      {"f.lua", "F.lua", false},
  };
  for (const Case& c : cases) {
    PathIds ids;
    const std::uint32_t first = ids.intern(c.first);
    EXPECT_EQ(ids.intern(c.second) == first, c.same) << c.first << " / " << c.second;
    // The second spelling was interned just above, so find has an id to return even in the unequal
    // cases: addon/g.lua gets its own, which differs from first.
    EXPECT_EQ(ids.find(c.second) == first, c.same) << c.first << " / " << c.second;
    // The first spelling names the id.
    EXPECT_EQ(PathIds::Reader(ids).path(first), c.first);
  }
}

TEST(PathIdsTest, ListsAreSortedWithoutDuplicatesAndUnknownPathsHaveNoId) {
  PathIds ids;
  const std::uint32_t c = ids.intern("c.lua");
  const std::uint32_t a = ids.intern("a.lua");
  PathSet paths{"a.lua", "./a.lua", "c.lua", "b.lua"};
  const std::vector<std::uint32_t> list = ids.intern_all(paths);
  const std::uint32_t b = *ids.find("b.lua");
  // Order is by id, not by text. c.lua was interned first, a.lua second, and b.lua got its id only
  // inside intern_all, hence c, a, b.
  EXPECT_EQ(list, (std::vector<std::uint32_t>{c, a, b}));
  EXPECT_EQ(list.capacity(), list.size());
  EXPECT_TRUE(ids_contain(list, a));
  EXPECT_FALSE(ids.find("d.lua").has_value());
  EXPECT_FALSE(PathIds::Reader(ids).find("d.lua").has_value());
  EXPECT_TRUE(ids.intern_all(PathSet{}).empty());
}

TEST(PathIdsTest, ThreadsInterningTogetherGetOneIdPerPath) {
  PathIds ids;
  constexpr int kThreads = 4;
  constexpr int kPaths = 200;
  std::vector<std::vector<std::uint32_t>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Sized before its thread starts, and each thread writes only its own row, so the results need
    // no lock.
    seen[t].resize(kPaths);
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPaths; ++i) {
        // Every thread walks the paths from another start.
        const int p = (i + t * 37) % kPaths;
        seen[t][p] = ids.intern("dir/" + std::to_string(p) + ".lua");
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t], seen[0]);
  // Equal rows alone would also pass if paths shared ids; 200 distinct ids rule that out.
  EXPECT_EQ(std::set<std::uint32_t>(seen[0].begin(), seen[0].end()).size(), static_cast<std::size_t>(kPaths));
  const PathIds::Reader reader(ids);
  for (int p = 0; p < kPaths; ++p) EXPECT_EQ(reader.path(seen[0][p]), "dir/" + std::to_string(p) + ".lua");
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred
