// The shared parameter list: copies share one block, every kind of write makes the writer's own
// copy first, emptied lists hold no block, elements are built and destroyed exactly once, and
// copies dropped on several threads free the block once.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/shared_list.hpp"

namespace orvane::core {
namespace {

// Counts the live elements, so a leak or a double destruction shows (atomic: the thread case
// builds elements on several threads).
struct Live {
  // Shared by all the tests here, so each one has to destroy its elements before it ends or the
  // next starts from a wrong count.
  static inline std::atomic<int> count{0};
  std::string text;
  // Each constructor adds one, the move included, because a moved-from element still runs its
  // destructor. Assignment begins and ends no lifetime and leaves the count alone.
  Live(std::string t = {}) : text(std::move(t)) { ++count; }  // NOLINT: implicit for the tables
  Live(const Live& o) : text(o.text) { ++count; }
  Live(Live&& o) noexcept : text(std::move(o.text)) { ++count; }
  Live& operator=(const Live&) = default;
  Live& operator=(Live&&) noexcept = default;
  ~Live() { --count; }
  friend bool operator==(const Live& a, const Live& b) { return a.text == b.text; }
};

// Taking the list by const reference makes the loop use const iteration. Looping over a non-const
// list counts as a write, as the "iterate" case below shows.
std::vector<std::string> texts(const SharedList<Live>& list) {
  std::vector<std::string> out;
  for (const Live& item : list) out.push_back(item.text);
  return out;
}

TEST(SharedList, EveryWriteLeavesTheOtherCopiesAsTheyWere) {
  // Each entry must change the value, since the loop ends by expecting the copy to differ from a,
  // b, c. An entry that wrote back the same texts would fail there.
  const std::vector<std::pair<const char*, std::function<void(SharedList<Live>&)>>> writes = {
      {"push_back", [](SharedList<Live>& l) { l.push_back(Live("d")); }},
      {"emplace_back", [](SharedList<Live>& l) { l.emplace_back("d"); }},
      {"index", [](SharedList<Live>& l) { l[1].text = "x"; }},
      {"iterate", [](SharedList<Live>& l) { for (Live& item : l) item.text += "!"; }},
      {"front and back", [](SharedList<Live>& l) { l.front().text = "x"; l.back().text = "y"; }},
      {"pop_back", [](SharedList<Live>& l) { l.pop_back(); }},
      {"erase", [](SharedList<Live>& l) { l.erase(l.begin()); }},
      {"insert", [](SharedList<Live>& l) { l.insert(l.begin() + 1, Live("i")); }},
      {"resize", [](SharedList<Live>& l) { l.resize(1); }},
      {"reserve then push", [](SharedList<Live>& l) { l.reserve(10); l.push_back(Live("d")); }},
      {"clear", [](SharedList<Live>& l) { l.clear(); }},
      {"assign a vector", [](SharedList<Live>& l) { l = std::vector<Live>{Live("z")}; }},
  };
  for (const auto& [name, write] : writes) {
    SCOPED_TRACE(name);
    {
      SharedList<Live> original = std::vector<Live>{Live("a"), Live("b"), Live("c")};
      SharedList<Live> copy = original;
      EXPECT_TRUE(original.shared());
      write(copy);
      EXPECT_EQ(texts(original), (std::vector<std::string>{"a", "b", "c"}));
      // The writer has moved to a block of its own, or to none after clear, so the original is the
      // only holder left.
      EXPECT_FALSE(original.shared());
      EXPECT_NE(copy, original);
    }
    // Checked outside the inner scope, once both lists and the temporaries that filled them are
    // gone.
    EXPECT_EQ(Live::count.load(), 0);
  }
}

TEST(SharedList, CopiesShareOneBlockAndCompareByValue) {
  SharedList<Live> a = std::vector<Live>{Live("a"), Live("b")};
  const SharedList<Live> b = a;
  EXPECT_EQ(std::as_const(a).data(), b.data());
  // Two lists of two elements each, but only two live elements, because both point at one block.
  EXPECT_EQ(Live::count.load(), 2);
  // Built separately, so this equality has to come from comparing elements and not from a common
  // block.
  const SharedList<Live> c = std::vector<Live>{Live("a"), Live("b")};
  EXPECT_EQ(a, c);
  EXPECT_EQ(a, (std::vector<Live>{Live("a"), Live("b")}));
  EXPECT_NE(a, (std::vector<Live>{Live("a")}));
  const std::vector<Live> as_vector = b;
  EXPECT_EQ(as_vector.size(), 2u);
  SharedList<Live> moved = std::move(a);
  EXPECT_TRUE(a.empty());  // NOLINT: a moved-from list is empty
  EXPECT_EQ(moved, b);
}

TEST(SharedList, AnEmptiedListHoldsNoBlock) {
  SharedList<Live> list;
  list.push_back(Live("a"));
  list.pop_back();
  EXPECT_TRUE(list.empty());
  // as_const selects the const data(), so the check only looks and does not ask for write access.
  EXPECT_EQ(std::as_const(list).data(), nullptr);
  list = std::vector<Live>{Live("a"), Live("b")};
  list.erase(list.begin(), list.end());
  EXPECT_EQ(std::as_const(list).data(), nullptr);
  EXPECT_EQ(list, SharedList<Live>());
  list = std::vector<Live>{};
  EXPECT_EQ(std::as_const(list).data(), nullptr);
  EXPECT_EQ(Live::count.load(), 0);
}

TEST(SharedList, GrowsWithAnElementOfItselfAndKeepsOrder) {
  SharedList<Live> list;
  list.push_back(Live("first"));
  // front() refers into the list's own block. When the push has to grow, the new element must be
  // built from it before the old block is freed, or it would read a dead text.
  for (int i = 0; i < 40; ++i) list.push_back(list.front());
  EXPECT_EQ(list.size(), 41u);
  for (const Live& item : list) EXPECT_EQ(item.text, "first");
  list.insert(list.begin(), Live("zero"));
  // The list holds 42 elements here. Erasing from index 1 up to the last one removes 40 and leaves
  // "zero" and the final "first".
  list.erase(list.begin() + 1, list.end() - 1);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"zero", "first"}));
  list.shrink_to_fit();
  EXPECT_EQ(list.capacity(), 2u);
  list.clear();
  EXPECT_EQ(Live::count.load(), 0);
}

TEST(SharedList, CopiesDroppedOnSeveralThreadsFreeTheBlockOnce) {
  {
    const SharedList<Live> list = std::vector<Live>{Live("a"), Live("b"), Live("c")};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&list] {
        for (int i = 0; i < 2000; ++i) {
          SharedList<Live> copy = list;
          // Each thread makes its own block 286 times in 2000 rounds (i = 0, 7, ... 1995) and
          // otherwise only takes and drops a share, so both paths race on the holder count.
          if (i % 7 == 0) copy.push_back(Live("own"));
        }
      });
    }
    // The threads use the list by reference, so they must finish before it leaves scope and before
    // the counts are read. Three live elements then means just the original's.
    for (std::thread& thread : threads) thread.join();
    EXPECT_FALSE(list.shared());
    EXPECT_EQ(Live::count.load(), 3);
  }
  EXPECT_EQ(Live::count.load(), 0);
}

}  // namespace
}  // namespace orvane::core
