// Record containers: stable chunked lists, insertion-ordered maps, compact lists,
// heap-held optionals, build-once cells, dense id sets and version bit sets.
#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/analysis/model/argument_block.hpp"
#include "engine/analysis/model/chunked_vec.hpp"
#include "engine/analysis/model/compact_list.hpp"
#include "engine/analysis/model/dense_id_set.hpp"
#include "engine/analysis/model/flag_list.hpp"
#include "engine/analysis/model/once_cell.hpp"
#include "engine/analysis/model/optional_box.hpp"
#include "engine/analysis/model/ordered_map.hpp"
#include "engine/analysis/model/version_bit_set.hpp"
#include "engine/analysis/support/guarded.hpp"

namespace orvane::engine::analysis::model {
namespace {

TEST(ChunkedVecTest, ElementsNeverMoveAsTheListGrows) {
  ChunkedVec<std::string> list;
  std::vector<const std::string*> seen;
  for (int i = 0; i < 5000; ++i) {
    seen.push_back(&list.emplace_back("item " + std::to_string(i)));
  }
  ASSERT_EQ(list.size(), 5000u);
  for (int i = 0; i < 5000; ++i) {
    EXPECT_EQ(&list[i], seen[i]);
    EXPECT_EQ(list[i], "item " + std::to_string(i));
  }
  ChunkedVec<std::string> copy = list;
  EXPECT_EQ(copy, list);
  EXPECT_NE(&copy[0], &list[0]);
  ChunkedVec<std::string> moved = std::move(copy);
  EXPECT_EQ(moved.size(), 5000u);
  EXPECT_TRUE(copy.empty());  // NOLINT: moved-from is empty by contract
  EXPECT_EQ(testing::stop_message([&] { return list.at(5000, "item"); }),
            "item: index 5000 out of range (size 5000)");
}

// A shrink keeps the elements in order and leaves no unused place; the list grows, copies
// and frees as before afterwards.
TEST(ChunkedVecTest, ShrinkDropsTheUnusedPlacesAndKeepsTheElements) {
  for (const int n : {0, 1, 8, 9, 24, 5000}) {
    SCOPED_TRACE(n);
    ChunkedVec<std::string> list;
    for (int i = 0; i < n; ++i) list.emplace_back("a long item, kept off the string's own buffer " + std::to_string(i));
    const ChunkedVec<std::string> before = list;
    list.shrink_to_fit();
    EXPECT_EQ(list, before);
    EXPECT_EQ(list.capacity(), static_cast<std::size_t>(n));
    list.shrink_to_fit();
    EXPECT_EQ(list, before);
    for (int i = 0; i < 20; ++i) list.emplace_back("more " + std::to_string(i));
    ASSERT_EQ(list.size(), static_cast<std::size_t>(n) + 20);
    for (int i = 0; i < n; ++i) EXPECT_EQ(list[i], before[i]);
    EXPECT_EQ(list[n + 19], "more 19");
    ChunkedVec<std::string> copy = list;
    EXPECT_EQ(copy, list);
    ChunkedVec<std::string> moved = std::move(list);
    EXPECT_EQ(moved, copy);
    moved.shrink_to_fit();
    EXPECT_EQ(moved.capacity(), static_cast<std::size_t>(n) + 20);
    moved.clear();
    EXPECT_EQ(moved.capacity(), 0u);
    moved.emplace_back("again");
    EXPECT_EQ(moved[0], "again");
    // The address table a clear kept is cut too, and the regrown elements stay.
    for (int i = 1; i < 12; ++i) moved.emplace_back("again " + std::to_string(i));
    moved.shrink_to_fit();
    EXPECT_EQ(moved.capacity(), 12u);
    ASSERT_EQ(moved.size(), 12u);
    EXPECT_EQ(moved[0], "again");
    EXPECT_EQ(moved[11], "again 11");
  }
}

// An element that writes its number to a log when it goes; a moved-from one writes nothing.
class LoggedItem {
 public:
  LoggedItem(std::vector<int>* log, int id) : log_(log), id_(id) {}
  LoggedItem(LoggedItem&& other) noexcept : log_(std::exchange(other.log_, nullptr)), id_(other.id_) {}
  LoggedItem(const LoggedItem&) = delete;
  LoggedItem& operator=(const LoggedItem&) = delete;
  LoggedItem& operator=(LoggedItem&&) = delete;
  ~LoggedItem() {
    if (log_) log_->push_back(id_);
  }
  int id() const { return id_; }

 private:
  std::vector<int>* log_;
  int id_;
};

// Clearing or dropping a list destroys each element once, last to first: within a
// chunk, across chunks, in a part-filled last chunk, after a shrink cut the last one,
// and in a list long enough that its address table grows two chunks at a time, where
// the elements also keep their addresses.
TEST(ChunkedVecTest, EveryElementIsDestroyedOnceLastToFirst) {
  for (const int n : {0, 1, 7, 8, 9, 24, 40000}) {
    for (const bool shrink : {false, true}) {
      SCOPED_TRACE(::testing::Message() << n << (shrink ? " shrunk" : ""));
      std::vector<int> log;
      std::vector<int> expected;
      {
        ChunkedVec<LoggedItem> list;
        std::vector<const LoggedItem*> at;
        for (int i = 0; i < n; ++i) at.push_back(&list.emplace_back(&log, i));
        int total = n;
        if (shrink) {
          list.shrink_to_fit();
          for (int i = 0; i < n; ++i) at[i] = &list[i];
          for (; total < n + 3; ++total) at.push_back(&list.emplace_back(&log, total));
        }
        ASSERT_EQ(list.size(), static_cast<std::size_t>(total));
        for (int i = 0; i < total; ++i) {
          ASSERT_EQ(&list[i], at[i]) << i;
          ASSERT_EQ(list[i].id(), i);
        }
        EXPECT_TRUE(log.empty());
        for (int i = total; i > 0; --i) expected.push_back(i - 1);
        if (n % 2 == 0) {
          list.clear();
          EXPECT_EQ(log, expected);
          log.clear();
          list.emplace_back(&log, -1);
          expected = {-1};
        }
      }
      EXPECT_EQ(log, expected);
    }
  }
}

// Swaps and moves hand the address table over with the elements: both lists keep
// growing from where they were, and a list moved into drops what it held.
TEST(ChunkedVecTest, SwappedAndMovedListsKeepGrowing) {
  ChunkedVec<std::string> a;
  ChunkedVec<std::string> b;
  for (int i = 0; i < 100; ++i) a.emplace_back("a" + std::to_string(i));
  for (int i = 0; i < 30; ++i) b.emplace_back("b" + std::to_string(i));
  a.swap(b);
  for (int i = 30; i < 60; ++i) a.emplace_back("b" + std::to_string(i));
  for (int i = 100; i < 140; ++i) b.emplace_back("a" + std::to_string(i));
  ASSERT_EQ(a.size(), 60u);
  ASSERT_EQ(b.size(), 140u);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(a[i], "b" + std::to_string(i));
  for (int i = 0; i < 140; ++i) EXPECT_EQ(b[i], "a" + std::to_string(i));
  const std::string* kept = &b[7];
  a = std::move(b);
  EXPECT_EQ(&a[7], kept);
  for (int i = 140; i < 400; ++i) a.emplace_back("a" + std::to_string(i));
  ASSERT_EQ(a.size(), 400u);
  for (int i = 0; i < 400; ++i) EXPECT_EQ(a[i], "a" + std::to_string(i));
  EXPECT_EQ(&a[7], kept);
  a.clear();
  EXPECT_TRUE(a.empty());
  for (int i = 0; i < 50; ++i) a.emplace_back("c" + std::to_string(i));
  EXPECT_EQ(a.back(), "c49");
  EXPECT_EQ(a.find(50), nullptr);
}

TEST(OrderedStringMapTest, InsertionOrderAndStableReferences) {
  OrderedStringMap<int> map;
  int* first = map.try_emplace("first", 1).first;
  for (int i = 0; i < 100; ++i) map.insert_or_assign("k" + std::to_string(i), i);
  EXPECT_EQ(first, map.find("first"));  // past the scan limit, indexed, still the same entry
  EXPECT_EQ(*map.find("k42"), 42);
  EXPECT_FALSE(map.try_emplace("k42", 7).second);
  map.insert_or_assign("first", 9);
  EXPECT_EQ(*first, 9);
  std::vector<std::string> order;
  for (const auto& [key, value] : map) order.push_back(key);
  ASSERT_EQ(order.size(), 101u);
  EXPECT_EQ(order.front(), "first");
  EXPECT_EQ(order.back(), "k99");

  EXPECT_TRUE(map.erase("k0"));
  EXPECT_FALSE(map.contains("k0"));
  EXPECT_EQ(*map.find("k99"), 99);
  EXPECT_EQ(map.begin()->first, "first");

  OrderedStringMap<int> copy = map;
  copy.insert_or_assign("k1", -1);
  EXPECT_EQ(*map.find("k1"), 1);
  EXPECT_EQ(*copy.find("k1"), -1);
  // Equality ignores order.
  OrderedStringMap<int> a, b;
  a.insert_or_assign("x", 1);
  a.insert_or_assign("y", 2);
  b.insert_or_assign("y", 2);
  b.insert_or_assign("x", 1);
  EXPECT_EQ(a, b);
}

// Small maps keep their first entries inside the shared store, bigger ones add chunks:
// no entry moves across any of those steps, whether the value owns memory or not.
TEST(OrderedStringMapTest, EveryEntryKeepsItsPlaceAcrossChunks) {
  OrderedStringMap<std::string> map;
  std::vector<const std::string*> places;
  for (int i = 0; i < 40; ++i) places.push_back(&map.insert_or_assign("k" + std::to_string(i), std::string(30, 'a' + i % 26)));
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(places[i], map.find("k" + std::to_string(i))) << i;
    EXPECT_EQ(*places[i], std::string(30, 'a' + i % 26)) << i;
  }
  // A copy shares the entries; appending to it leaves the original's in place.
  const OrderedStringMap<std::string> before = map;
  OrderedStringMap<std::string> grown = map;
  grown.insert_or_assign("extra", "x");
  EXPECT_EQ(before.size(), 40u);
  EXPECT_EQ(*before.find("k1"), std::string(30, 'b'));
  EXPECT_EQ(*grown.find("extra"), "x");
  EXPECT_FALSE(before.contains("extra"));
}

// A small map is scanned: names of one length and first byte, the empty name and
// prefixes are told apart at every size up to the scan limit, and a copy sees only its
// own entries of a store another map appended to.
TEST(OrderedStringMapTest, SmallMapsFindEachNameAndNoOther) {
  const std::vector<std::string> names = {"tags", "", "tagz", "name", "t", "ta", "heal", "tags2", "tag"};
  const std::vector<std::string> absent = {"tagx", "x", "tags22", "nam", "Tags"};
  OrderedStringMap<int> map;
  for (std::size_t n = 0; n <= 8; ++n) {
    SCOPED_TRACE(n);
    for (std::size_t i = 0; i < names.size(); ++i) {
      const int* found = map.find(names[i]);
      if (i < n) {
        ASSERT_NE(found, nullptr) << names[i];
        EXPECT_EQ(*found, static_cast<int>(i));
      } else {
        EXPECT_EQ(found, nullptr) << names[i];
      }
    }
    for (const std::string& name : absent) EXPECT_FALSE(map.contains(name)) << name;
    if (n < 8) map.insert_or_assign(names[n], static_cast<int>(n));
  }
  const OrderedStringMap<int> first_three = [&] {
    OrderedStringMap<int> small;
    for (int i = 0; i < 3; ++i) small.insert_or_assign(names[i], i);
    return small;
  }();
  OrderedStringMap<int> longer = first_three;
  longer.insert_or_assign("name", 3);
  EXPECT_FALSE(first_three.contains("name"));
  EXPECT_EQ(*longer.find("name"), 3);
  EXPECT_EQ(*first_three.find("tagz"), 2);
}

// A named value is copied in, whether the key is new or replaced; a temporary is taken over.
TEST(OrderedStringMapTest, InsertingANamedValueLeavesItIntact) {
  OrderedStringMap<std::vector<std::string>> map;
  std::vector<std::string> named = {"a long text that lives on the heap", "b"};
  const std::vector<std::string> unnamed = {"c long text that lives on the heap too"};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(map.insert_or_assign("named", named), named);
    EXPECT_EQ(named.size(), 2u);
    std::vector<std::string> held = unnamed;
    EXPECT_EQ(map.insert_or_assign("moved", std::move(held)), unnamed);
  }
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map.begin()->first, "named");
}

TEST(OrderedStringSetTest, FirstEntryIsTheFirstInserted) {
  OrderedStringSet set;
  EXPECT_EQ(set.first(), nullptr);
  EXPECT_TRUE(set.insert("new"));
  EXPECT_TRUE(set.insert("create"));
  EXPECT_FALSE(set.insert("new"));
  EXPECT_EQ(*set.first(), "new");
  EXPECT_EQ(set.size(), 2u);
}

TEST(CompactListTest, ValueSemantics) {
  CompactList<std::uint64_t> list;
  for (std::uint64_t i = 0; i < 100; ++i) list.push_back(i);
  CompactList<std::uint64_t> copy = list;
  copy[0] = 99;
  EXPECT_EQ(list[0], 0u);
  EXPECT_EQ(copy.size(), 100u);
  EXPECT_EQ(list.to_vector().back(), 99u);
  EXPECT_EQ(sizeof(list), 16u);
}

// The word holds the first 64 flags; the rest go to words of their own, so lengths around
// each word's end are where a flag could land in the wrong place.
TEST(FlagListTest, ReadsAsTheVectorOfItsFlagsAtEveryLength) {
  for (const std::size_t n : std::initializer_list<std::size_t>{0, 1, 63, 64, 65, 127, 128, 129, 200}) {
    SCOPED_TRACE(n);
    std::vector<bool> flags;
    for (std::size_t i = 0; i < n; ++i) flags.push_back(i % 3 == 0 || i == 64);
    FlagList pushed;
    pushed.reserve(n);
    for (const bool flag : flags) pushed.push_back(flag);
    const FlagList converted(flags);
    EXPECT_EQ(pushed.size(), n);
    EXPECT_EQ(pushed.empty(), n == 0);
    EXPECT_EQ(pushed, converted);
    EXPECT_EQ(pushed.to_vector(), flags);
    EXPECT_EQ(static_cast<std::vector<bool>>(converted), flags);
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(pushed[i], flags[i]) << i;
    EXPECT_EQ(FlagList(n, true).to_vector(), std::vector<bool>(n, true));
    // A list one flag longer, or with its last flag flipped, differs.
    FlagList longer = pushed;
    longer.push_back(false);
    EXPECT_NE(longer, pushed);
    if (n > 0) {
      std::vector<bool> flipped = flags;
      flipped.back() = !flipped.back();
      EXPECT_NE(FlagList(flipped), pushed);
    }
  }
  FlagList cleared(70, true);
  cleared.clear();
  EXPECT_EQ(cleared, FlagList());
  cleared.push_back(false);
  EXPECT_EQ(cleared.to_vector(), std::vector<bool>{false});
}

// Odd id counts put the ranges right behind the ids; hand-built calls may carry
// fewer ranges than ids; one id with at most one range is held in line.
TEST(ArgumentBlockTest, IdsAndRangesSurviveCopyMoveAndCompare) {
  struct Case {
    std::size_t ids;
    std::size_t ranges;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{1, 0}, Case{3, 3}, Case{9, 9}, Case{2, 0}}) {
    std::vector<core::ExprId> ids;
    std::vector<syntax::TextRange> ranges;
    for (std::size_t i = 0; i < c.ids; ++i) ids.push_back(core::ExprId(static_cast<std::uint32_t>(i + 7)));
    for (std::size_t i = 0; i < c.ranges; ++i)
      ranges.push_back(syntax::TextRange{static_cast<syntax::TextSize>(i), static_cast<syntax::TextSize>(2 * i + 1)});
    const ArgumentBlock block(ids, ranges);
    ArgumentBlock copy = block;
    ArgumentBlock moved = std::move(copy);
    EXPECT_TRUE(copy.empty()) << c.ids;
    EXPECT_EQ(moved, block) << c.ids;
    EXPECT_EQ(moved.to_vector(), ids) << c.ids;
    EXPECT_EQ(std::vector<syntax::TextRange>(moved.ranges().begin(), moved.ranges().end()), ranges) << c.ids;
    if (c.ranges > 0) {
      ranges.back() = syntax::TextRange{100, 200};
      EXPECT_NE(ArgumentBlock(ids, ranges), block) << c.ids;
      EXPECT_NE(ArgumentBlock(ids), block) << c.ids;
    }
  }
  EXPECT_EQ(sizeof(ArgumentBlock), 24u);
}

// Assignment and swap between a block held in line and one on the heap keep each
// side's ids and ranges (a mixed-up owner would free the in-line id as a pointer).
TEST(ArgumentBlockTest, InLineAndHeapBlocksTradePlaces) {
  const std::vector<core::ExprId> one{core::ExprId(5)};
  const std::vector<syntax::TextRange> one_range{syntax::TextRange{1, 4}};
  const std::vector<core::ExprId> three{core::ExprId(1), core::ExprId(2), core::ExprId(3)};
  const std::vector<syntax::TextRange> three_ranges{{0, 1}, {2, 3}, {4, 5}};
  const ArgumentBlock small(one, one_range);
  const ArgumentBlock large(three, three_ranges);

  ArgumentBlock a = small;
  ArgumentBlock b = large;
  a.swap(b);
  EXPECT_EQ(a, large);
  EXPECT_EQ(b, small);
  a = small;
  b = large;
  EXPECT_EQ(a.to_vector(), one);
  EXPECT_EQ(b.to_vector(), three);
  a = std::move(b);
  EXPECT_EQ(a, large);
  EXPECT_TRUE(b.empty());
  b = ArgumentBlock(one, one_range);
  EXPECT_EQ(b.front(), core::ExprId(5));
  EXPECT_EQ(b.ranges().front(), (syntax::TextRange{1, 4}));
  EXPECT_NE(b, ArgumentBlock(one));
}

TEST(OptionalBoxTest, DeepCopy) {
  OptionalBox<std::vector<int>> a(std::vector<int>{1, 2});
  OptionalBox<std::vector<int>> b = a;
  b->push_back(3);
  EXPECT_EQ(a->size(), 2u);
  EXPECT_NE(a, b);
  b.reset();
  EXPECT_FALSE(b.has_value());
  EXPECT_EQ(b, OptionalBox<std::vector<int>>());
}

TEST(OnceCellTest, BuiltOnceUnderConcurrentFirstUse) {
  OnceCell<int> cell;
  std::atomic<int> builds{0};
  std::vector<std::thread> threads;
  std::vector<int> seen(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      seen[t] = cell.get_or_init([&] {
        builds.fetch_add(1);
        return 42;
      });
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(builds.load(), 1);
  for (int v : seen) EXPECT_EQ(v, 42);
  // A copy starts unset; a move keeps the value.
  OnceCell<int> copy = cell;
  EXPECT_FALSE(copy.is_set());
  OnceCell<int> moved = std::move(cell);
  ASSERT_TRUE(moved.is_set());
  EXPECT_EQ(*moved.get(), 42);
  EXPECT_TRUE(testing::stop_message([&] { return cell.get_or_init([] { return 1; }); }));
}

TEST(DenseIdSetTest, MembersAcrossWordsAndStoreIds) {
  DenseIdSet<SymbolIndex> set;
  const SymbolIndex store(GLOBAL_ID_BASE + 5);
  for (std::uint64_t id : {0u, 63u, 64u, 200u}) set.insert(SymbolIndex(id));
  set.insert(store);
  struct Case {
    std::uint64_t id;
    bool member;
  };
  const Case cases[] = {{0, true},  {1, false},  {63, true},  {64, true},           {65, false},
                        {200, true}, {199, false}, {5, false}, {GLOBAL_ID_BASE, false}, {1u << 20, false}};
  for (const Case& c : cases) EXPECT_EQ(set.contains(SymbolIndex(c.id)), c.member) << c.id;
  EXPECT_TRUE(set.contains(store));
  EXPECT_FALSE(DenseIdSet<SymbolIndex>().contains(SymbolIndex(0)));
  // Only the store's ids can be listed; the own ids are bits.
  EXPECT_EQ(set.store_members(), IdSet<SymbolIndex>{store});
}

TEST(DenseIdSetTest, EqualityIsByMembers) {
  DenseIdSet<SymbolIndex> a;
  DenseIdSet<SymbolIndex> b;
  a.insert(SymbolIndex(3));
  b.insert(SymbolIndex(3));
  EXPECT_EQ(a, b);
  // A member past the end grows the bits; the sets then differ by that member alone.
  b.insert(SymbolIndex(500));
  EXPECT_NE(a, b);
  EXPECT_NE(b, a);
  a.insert(SymbolIndex(500));
  EXPECT_EQ(a, b);
  DenseIdSet<SymbolIndex> copy = b;
  copy.insert(SymbolIndex(GLOBAL_ID_BASE));
  EXPECT_NE(copy, b);
}

// Each symbol has a row of its own: a position set for one symbol is no member of another,
// and a repeated insert neither counts twice nor clears the bit.
TEST(VersionBitSetTest, MembersByPositionPerSymbol) {
  VersionBitSet set;
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.contains({SymbolIndex(0), 0}));
  const SymbolIndex a(2);
  const SymbolIndex store(GLOBAL_ID_BASE + 7);
  for (std::uint64_t v : {0u, 63u, 64u, 1000u}) EXPECT_TRUE(set.insert({a, v})) << v;
  EXPECT_TRUE(set.insert({store, 1}));
  EXPECT_FALSE(set.insert({a, 64}));
  EXPECT_EQ(set.size(), 5u);
  EXPECT_FALSE(set.empty());
  struct Case {
    SymbolIndex symbol;
    std::uint64_t version;
    bool member;
  };
  const Case cases[] = {{a, 0, true},      {a, 1, false},      {a, 63, true},         {a, 64, true},
                        {a, 65, false},    {a, 1000, true},    {a, 999, false},       {a, 1u << 20, false},
                        {store, 1, true},  {store, 0, false},  {SymbolIndex(3), 0, false},
                        {SymbolIndex(7), 1, false}};
  for (const Case& c : cases)
    EXPECT_EQ(set.contains({c.symbol, c.version}), c.member) << c.symbol.value() << " " << c.version;
}

}  // namespace
}  // namespace orvane::engine::analysis::model
