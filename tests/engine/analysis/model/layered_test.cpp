// Copy-on-write layers over shared bases: LayeredVec, the id-keyed SharedMap, the
// name-keyed StoreMapView, and grouping store ids by file path.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/analysis/model/group_by_path.hpp"
#include "engine/analysis/model/layered_vec.hpp"
#include "engine/analysis/model/shared_chunk_vec.hpp"
#include "engine/analysis/model/shared_map.hpp"
#include "engine/analysis/model/store_map_view.hpp"
#include "engine/analysis/support/guarded.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::model {
namespace {

using testing::stop_message;

TEST(LayeredVecTest, FreshVectorReadsTheBase) {
  auto v = LayeredVec<int>::from_list({10, 11, 12});
  EXPECT_EQ(v.len(), 3u);
  EXPECT_EQ(v.get(1), 11);
  EXPECT_EQ(v.override_words(), 0u);
  EXPECT_EQ(v.find(3), nullptr);
  const auto message = stop_message([&] { return v.get(3); });
  ASSERT_TRUE(message);
  EXPECT_NE(message->find("index out of bounds: the len is 3 but the index is 3"), std::string::npos);
  // The failing caller's position is named, not the vector's.
  EXPECT_NE(message->find("layered_test.cpp"), std::string::npos);
}

TEST(LayeredVecTest, EmptyBaseAppendsOnly) {
  auto v = LayeredVec<int>::from_list({});
  EXPECT_EQ(v.push(1), 0u);
  EXPECT_EQ(v.push(2), 1u);
  v.get_mut(0) = 5;
  EXPECT_EQ(v.get(0), 5);
  EXPECT_EQ(v.override_words(), 0u);
  EXPECT_EQ(v.copy_count(), 0u);
}

TEST(LayeredVecTest, PushIndexContinuesAfterBaseAndAppended) {
  auto v = LayeredVec<int>::from_list({0, 1, 2, 3, 4});
  v.push(5);
  v.push(6);
  EXPECT_EQ(v.push(7), 7u);
  EXPECT_EQ(v.get(7), 7);
  EXPECT_TRUE(stop_message([&] { return v.get_mut(8); }));
}

// An element made in its place over a shared base: it is the last one, filled through the
// returned reference, and stays where it is while later appends add chunks.
TEST(LayeredVecTest, EmplacedElementIsFilledInPlaceAndStays) {
  const auto base = LayeredVec<std::string>::from_list({"a", "b"});
  LayeredVec<std::string> layer = base;
  std::string& made = layer.emplace_back(3, 'x');
  EXPECT_EQ(layer.len(), 3u);
  EXPECT_EQ(&layer.get(2), &made);
  made += "y";
  for (std::size_t i = 0; i < 3 * SharedChunkVec<std::string>::chunk_places(); ++i) layer.emplace_back("z");
  EXPECT_EQ(&layer.get(2), &made);
  EXPECT_EQ(layer.get(2), "xxxy");
  const auto next = layer.len();
  EXPECT_EQ(layer.push("w"), next);
  EXPECT_EQ(base.len(), 2u);
  EXPECT_EQ(layer.copy_count(), 0u);
  EXPECT_EQ(base.base_holders(), 2u);
}

TEST(LayeredVecTest, WritesToASharedBaseMakeOnePrivateCopy) {
  auto a = LayeredVec<std::string>::from_list({"a", "b", "c"});
  LayeredVec<std::string> b = a;  // shares the base
  EXPECT_EQ(a.base_holders(), 2u);
  b.get_mut(1) = "B";
  b.get_mut(1) += "!";
  EXPECT_EQ(b.copy_count(), 1u);
  EXPECT_TRUE(b.is_overridden(1));
  EXPECT_EQ(b.get(1), "B!");
  EXPECT_EQ(a.get(1), "b");
  // And the other way round.
  a.get_mut(2) = "C";
  EXPECT_EQ(b.get(2), "c");
  EXPECT_EQ(a.get(2), "C");
}

// A shrink after the build keeps every read: base, private copies and appended elements, and
// later writes and freezing.
TEST(LayeredVecTest, ShrinkKeepsBaseCopiesAndAppendedElements) {
  auto a = LayeredVec<std::string>::from_list({"a", "b", "c"});
  LayeredVec<std::string> b = a;
  b.get_mut(1) = "B";
  for (int i = 0; i < 30; ++i) b.push("pushed " + std::to_string(i));
  const std::vector<std::string> before = b.to_list();
  b.shrink_to_fit();
  EXPECT_EQ(b.to_list(), before);
  EXPECT_TRUE(b.is_overridden(1));
  EXPECT_EQ(a.get(1), "b");
  b.get_mut(1) += "!";
  b.get_mut(2) = "C";
  b.get_mut(20) = "changed";
  EXPECT_EQ(b.push("last"), 33u);
  EXPECT_EQ(b.get(1), "B!");
  EXPECT_EQ(b.get(2), "C");
  EXPECT_EQ(b.get(20), "changed");
  EXPECT_EQ(a.get(2), "c");

  auto fresh = LayeredVec<std::string>::from_list({});
  for (int i = 0; i < 10; ++i) fresh.push(std::to_string(i));
  fresh.shrink_to_fit();
  fresh.freeze_appended();
  LayeredVec<std::string> clone = fresh;
  EXPECT_EQ(clone.base_len(), 10u);
  EXPECT_EQ(clone.get(9), "9");
  clone.get_mut(9) = "nine";
  EXPECT_EQ(fresh.get(9), "9");
}

TEST(LayeredVecTest, SoleHolderChangesTheBaseInPlace) {
  auto a = LayeredVec<int>::from_list({1, 2, 3});
  a.get_mut(0) = 100;
  EXPECT_FALSE(a.is_overridden(0));
  EXPECT_EQ(a.copy_count(), 0u);
  LayeredVec<int> later = a;
  EXPECT_EQ(later.get(0), 100);
}

TEST(LayeredVecTest, BitsetIsSizedOnceToTheBase) {
  struct Case {
    int base_len;
    std::size_t words;
  };
  for (Case c : {Case{130, 3}, Case{128, 2}, Case{1, 1}}) {
    auto a = LayeredVec<int>::from_list(std::vector<int>(c.base_len, 0));
    LayeredVec<int> b = a;
    b.get_mut(c.base_len - 1) = 1;
    EXPECT_EQ(b.override_words(), c.words) << c.base_len;
  }
}

TEST(LayeredVecTest, IterationAndStoredFormFoldCopiesIntoTheBase) {
  auto a = LayeredVec<int>::from_list({0, 1, 2});
  LayeredVec<int> b = a;
  b.get_mut(1) = 10;
  b.push(3);
  EXPECT_EQ(b.to_list(), (std::vector<int>{0, 10, 2, 3}));
  auto reloaded = LayeredVec<int>::from_list(b.to_list());
  EXPECT_EQ(reloaded.base_len(), 4u);
  EXPECT_EQ(reloaded.get(1), 10);
  EXPECT_EQ(reloaded.copy_count(), 0u);
}

TEST(LayeredVecTest, ClonesOnOtherThreadsReadTheSameBase) {
  auto a = LayeredVec<int>::from_list(std::vector<int>(1000, 7));
  std::vector<std::thread> threads;
  std::atomic<int> sum{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 100; ++round) {
        LayeredVec<int> clone = a;
        clone.get_mut(round) = 1;  // a private copy: the base is shared
        sum.fetch_add(clone.get(999));
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(sum.load(), 4 * 100 * 7);
  EXPECT_EQ(a.get(0), 7);
  EXPECT_EQ(a.base_holders(), 1u);
}

// The appended part's full chunks are shared by clones: a write on either side, at either
// edge of a chunk, after a second clone, or into the partly filled last chunk, shows on that
// side only, and appends on one side never reach the other.
TEST(LayeredVecTest, ClonesShareAppendedChunksAndCopyOnWrite) {
  // The first full-size chunk starts after the growing ones.
  const std::uint64_t first = SharedChunkVec<std::string>::grown_places();
  const std::uint64_t places = SharedChunkVec<std::string>::chunk_places();
  auto a = LayeredVec<std::string>::from_list({"base"});
  const std::uint64_t appended = first + 3 * places + 5;
  for (std::uint64_t i = 0; i < appended; ++i) a.push(std::to_string(i));
  const std::vector<std::string> original = a.to_list();

  LayeredVec<std::string> b = a;
  LayeredVec<std::string> c = b;
  // Base positions are one past the appended ones.
  const std::uint64_t edges[] = {1, 8, 9, first, first + 1, first + places, first + places + 1, first + 3 * places + 1,
                                 appended};
  for (const std::uint64_t i : edges) b.get_mut(i) = "b" + std::to_string(i);
  c.get_mut(first + 1) += "c";
  a.get_mut(1) = "a1";
  EXPECT_EQ(b.push("b-pushed"), appended + 1);
  EXPECT_EQ(c.push("c-pushed"), appended + 1);

  for (std::uint64_t i = 0; i <= appended; ++i) {
    const bool b_wrote = std::find(std::begin(edges), std::end(edges), i) != std::end(edges);
    EXPECT_EQ(b.get(i), b_wrote ? "b" + std::to_string(i) : original[i]) << i;
    EXPECT_EQ(c.get(i), i == first + 1 ? original[i] + "c" : original[i]) << i;
    EXPECT_EQ(a.get(i), i == 1 ? "a1" : original[i]) << i;
  }
  EXPECT_EQ(a.len(), appended + 1);
  EXPECT_EQ(b.get(appended + 1), "b-pushed");
  EXPECT_EQ(c.get(appended + 1), "c-pushed");
  EXPECT_EQ(b.copy_count(), 0u);  // appended elements are written in their own chunk copy
}

TEST(LayeredVecTest, AppendedReferencesSurviveAppendsAndUnsharedWrites) {
  const std::size_t first = SharedChunkVec<int>::grown_places();
  const std::size_t places = SharedChunkVec<int>::chunk_places();
  SharedChunkVec<int> list;
  list.push_back(1);
  const int* front = &list[0];
  for (std::size_t i = 1; i < first + 3 * places; ++i) list.push_back(static_cast<int>(i));
  EXPECT_EQ(front, &list[0]);
  EXPECT_EQ(&list.get_mut(0), front);  // the sole holder writes in place
  SharedChunkVec<int> copy = list;
  EXPECT_EQ(list.holders_of(0), 2u);
  EXPECT_EQ(&copy[0], front);
  copy.get_mut(0) = 100;
  EXPECT_NE(&copy[0], front);
  EXPECT_EQ(list.holders_of(0), 1u);
  EXPECT_EQ(list[0], 1);
  EXPECT_EQ(copy[first + places], static_cast<int>(first + places));
  EXPECT_EQ(copy.holders_of(first + places), 2u);  // untouched chunks stay shared
}

// Popping across chunk edges, from chunks a clone shares: the clone keeps every element, and
// pushes after the pops fill the places again, in new chunks where whole ones went.
TEST(LayeredVecTest, PopsLeaveSharingClonesAndRefillInPlace) {
  const std::uint64_t first = SharedChunkVec<std::string>::grown_places();
  const std::uint64_t places = SharedChunkVec<std::string>::chunk_places();
  auto a = LayeredVec<std::string>::from_list({"base"});
  const std::uint64_t appended = first + 2 * places;  // the last chunk full, so shared
  for (std::uint64_t i = 0; i < appended; ++i) a.push(std::to_string(i));
  const LayeredVec<std::string> clone = a;
  const std::vector<std::string> original = a.to_list();
  // Down into the growing chunks: several whole chunks go.
  const std::uint64_t kept = first - 3;
  while (a.len() > 1 + kept) a.pop_back();
  EXPECT_EQ(a.len(), 1 + kept);
  for (std::uint64_t i = 0; i < a.len(); ++i) EXPECT_EQ(a.get(i), original[i]) << i;
  for (std::uint64_t i = 1 + kept; i <= appended; ++i) EXPECT_EQ(a.push("again" + std::to_string(i)), i);
  for (std::uint64_t i = 0; i <= appended; ++i) {
    EXPECT_EQ(clone.get(i), original[i]) << i;
    EXPECT_EQ(a.get(i), i <= kept ? original[i] : "again" + std::to_string(i)) << i;
  }
  SharedChunkVec<int> list;
  list.push_back(1);
  list.pop_back();
  EXPECT_TRUE(list.empty());
  list.push_back(2);
  EXPECT_EQ(list[0], 2);
}

// Clones made and written on other threads while the original is read.
TEST(LayeredVecTest, ClonesWrittenOnOtherThreadsLeaveTheOriginal) {
  auto a = LayeredVec<std::string>::from_list({});
  for (int i = 0; i < 2000; ++i) a.push("v" + std::to_string(i));
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::thread reader([&] {
    while (!stop.load()) {
      for (std::uint64_t i = 0; i < a.len(); i += 37)
        if (a.get(i) != "v" + std::to_string(i)) wrong.fetch_add(1);
    }
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < 3; ++t) {
    writers.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        LayeredVec<std::string> clone = a;
        clone.get_mut(static_cast<std::uint64_t>(round * 37 + t)) = "changed";
        clone.push("more");
        LayeredVec<std::string> second = clone;
        second.get_mut(1999) = "again";
      }
    });
  }
  for (auto& th : writers) th.join();
  stop.store(true);
  reader.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(a.to_list().back(), "v1999");
}

TEST(SharedMapTest, OverlayHidesBaseAndCopiesOnWrite) {
  using Map = SharedMap<TableIndex, StringMap<int>>;
  Map a = Map::from_map({{TableIndex(2), {{"x", 1}}}, {TableIndex(3), {{"y", 2}}}});
  Map b = a;
  EXPECT_EQ(a.get(TableIndex(2))->at("x"), 1);
  b.get_mut_copy(TableIndex(2))["x"] = 5;
  b.get_mut_copy(TableIndex(1))["z"] = 9;  // held by neither: starts empty
  EXPECT_EQ(a.get(TableIndex(2))->at("x"), 1);
  EXPECT_EQ(b.get(TableIndex(2))->at("x"), 5);
  EXPECT_EQ(b.get(TableIndex(1))->at("z"), 9);
  EXPECT_EQ(a.get(TableIndex(1)), nullptr);
  EXPECT_TRUE(a.overlay().empty());
  // Overlay {1, 2} over base {2, 3}: three entries, overlay first.
  EXPECT_EQ(b.size(), 3u);
  std::vector<std::uint64_t> order;
  b.for_each([&](TableIndex id, const auto&) { order.push_back(id.value()); });
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order.back(), 3u);
  EXPECT_EQ(b.to_map().size(), 3u);
}

// The base value is copied once, when the overlay first takes the id: later calls hand
// back that same entry with its edits, over a base or over none.
TEST(SharedMapTest, RepeatedWritesKeepTheFirstCopy) {
  using Map = SharedMap<TableIndex, StringMap<int>>;
  const Map origin = Map::from_map({{TableIndex(2), {{"x", 1}}}});
  for (const bool over_base : {true, false}) {
    Map m = over_base ? origin : Map();
    StringMap<int>& first = m.get_mut_copy(TableIndex(2));
    EXPECT_EQ(first.size(), over_base ? 1u : 0u);
    first["y"] = 7;
    StringMap<int>& again = m.get_mut_copy(TableIndex(2));
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(again.at("y"), 7);
    EXPECT_EQ(again.contains("x"), over_base);
    EXPECT_EQ(m.overlay().size(), 1u);
  }
  EXPECT_EQ(origin.get(TableIndex(2))->size(), 1u);
  EXPECT_TRUE(origin.overlay().empty());
}

// The overlay is held in shards that copies share: a write copies its own shard only, and the
// overlay's view walks every shard's entries once.
TEST(SharedMapTest, CopiesShareOverlayShardsUntilWritten) {
  using Map = SharedMap<TableIndex, std::string>;
  Map a = Map::from_map({{TableIndex(0), "base"}});
  for (std::uint64_t i = 1; i <= 3000; i += 7) a.get_mut_copy(TableIndex(i)) = std::to_string(i);
  Map b = a;
  EXPECT_EQ(a.shard_holders(TableIndex(1)), 2u);
  b.get_mut_copy(TableIndex(1)) = "b";
  b.get_mut_copy(TableIndex(0)) += "!";
  EXPECT_EQ(b.shard_holders(TableIndex(1)), 1u);
  EXPECT_EQ(a.shard_holders(TableIndex(1)), 1u);
  EXPECT_EQ(a.shard_holders(TableIndex(2990)), 2u);
  EXPECT_EQ(*a.get(TableIndex(1)), "1");
  EXPECT_EQ(*a.get(TableIndex(0)), "base");
  EXPECT_EQ(*b.get(TableIndex(1)), "b");
  EXPECT_EQ(*b.get(TableIndex(0)), "base!");
  EXPECT_EQ(*b.get(TableIndex(2983)), "2983");
  EXPECT_EQ(b.get(TableIndex(2)), nullptr);

  std::vector<std::uint64_t> seen;
  for (const auto& [id, value] : b.overlay()) seen.push_back(id.value());
  std::sort(seen.begin(), seen.end());
  ASSERT_EQ(seen.size(), b.overlay().size());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
  EXPECT_EQ(seen.size(), 430u);  // 429 own ids and the base's 0
  EXPECT_TRUE(b.overlay().contains(TableIndex(0)));
  EXPECT_FALSE(a.overlay().contains(TableIndex(0)));
  EXPECT_EQ(a.size(), 430u);
  EXPECT_EQ(b.to_map().size(), 430u);

  Map fresh;
  for (const auto& [id, value] : a.overlay()) fresh.get_mut_copy(id) = value;
  Map held = fresh;
  fresh.freeze_overlay();
  EXPECT_TRUE(fresh.overlay().empty());
  EXPECT_EQ(fresh.size(), 429u);
  EXPECT_EQ(held.overlay().size(), 429u);
  EXPECT_EQ(*held.get(TableIndex(8)), "8");
}

TEST(StoreMapViewTest, OverlayAddsReplacesAndHides) {
  testing::TestStoreBuilder builder;
  const TableIndex frame = builder.class_table("Frame");
  builder.class_table("Button");
  const StoreRef store = builder.build();
  StoreMapView<TableIndex> view(store, &PreResolvedGlobals::classes);
  StoreMapView<TableIndex> other(store, &PreResolvedGlobals::classes);
  EXPECT_EQ(*view.get("Frame"), frame);
  view.insert("Frame", TableIndex(0));  // the file's own class of that name
  EXPECT_EQ(*view.get("Frame"), TableIndex(0));
  EXPECT_EQ(*other.get("Frame"), frame);
  view.remove("Button");
  EXPECT_EQ(view.get("Button"), nullptr);
  view.remove("Nowhere");
  EXPECT_FALSE(view.overlay().contains("Nowhere"));
  int seen = 0;
  view.for_each([&](std::string_view name, TableIndex id) {
    ++seen;
    if (name == "Frame") {
      EXPECT_EQ(id, TableIndex(0));
    }
    EXPECT_NE(name, "Button");
  });
  EXPECT_EQ(seen, 1);
}

TEST(StoreMapViewTest, EmptinessCountsOnlyVisibleEntries) {
  testing::TestStoreBuilder builder;
  builder.alias_literals("Mode", {"\"a\""});
  const StoreRef store = builder.build();
  StoreMapView<std::vector<std::string>> literals(store, &PreResolvedGlobals::alias_string_literals);
  EXPECT_FALSE(literals.is_empty());
  literals.insert("Local", {"x"});
  literals.remove("Local");
  EXPECT_EQ(literals.get("Local"), nullptr);
  literals.remove("Mode");  // hides the store's entry
  EXPECT_TRUE(literals.is_empty());
  StoreMapView<core::ValueType> aliases(testing::TestStoreBuilder().build(), &PreResolvedGlobals::aliases);
  EXPECT_TRUE(aliases.is_empty());
  aliases.insert("Id", core::ValueType::number());
  EXPECT_FALSE(aliases.is_empty());
}

TEST(GroupByPath, IdsKeepTheirOrderPerPath) {
  using Locations = SharedMap<FunctionIndex, core::ExternalLocation>;
  const Locations locations = Locations::from_map({{FunctionIndex(1), testing::location("a/b.lua")},
                                                   {FunctionIndex(2), testing::location("a\\b.lua")},
                                                   {FunctionIndex(3), testing::location("c.lua")}});
  auto grouped = shared::group_ids_by_path(std::vector<FunctionIndex>{FunctionIndex(2), FunctionIndex(1),
                                                                      FunctionIndex(4), FunctionIndex(2)},
                                           locations);
  ASSERT_EQ(grouped.size(), 1u);
  EXPECT_EQ(grouped.at("./a/b.lua"), (std::vector<std::uint64_t>{2, 1, 2}));
  EXPECT_TRUE(shared::group_ids_by_path(std::vector<FunctionIndex>{}, locations).empty());

  IdSet<FunctionIndex> larger{FunctionIndex(1), FunctionIndex(2), FunctionIndex(3)};
  IdSet<FunctionIndex> smaller{FunctionIndex(3), FunctionIndex(4)};
  auto united = shared::group_id_union_by_path(smaller, larger, locations);
  std::size_t ids = 0;
  for (const auto& [path, list] : united) ids += list.size();
  EXPECT_EQ(ids, 3u);  // id 3 once; id 4 has no location
  EXPECT_EQ(united.at("c.lua"), (std::vector<std::uint64_t>{3}));

  IdMap<SymbolIndex, std::string> sites{{SymbolIndex(7), "x/y.lua"}};
  auto by_value = shared::group_map_ids_by_path(sites, [](const std::string& p) { return p; });
  EXPECT_EQ(by_value.at("x//y.lua/"), (std::vector<std::uint64_t>{7}));
}

// Runs of one file, a file coming back after another, and one file spelt two ways: each path's
// list is what a lookup per id gives, in order.
TEST(GroupByPath, IdsOfRunsOfFilesKeepTheirOrderPerPath) {
  const std::vector<std::pair<std::string, std::uint64_t>> records = {
      {"a/b.lua", 1}, {"a/b.lua", 2}, {"a/b.lua", 3}, {"c.lua", 4},   {"a\\b.lua", 5},
      {"a/b.lua", 6}, {"c.lua", 7},   {"./c.lua", 8}, {"a/b.lua", 9}, {"d.lua", 10}};
  shared::IdsByPath expected;
  for (const auto& [path, id] : records) expected[path].push_back(id);
  shared::IdsByPath appended;
  shared::IdAppender appender(appended);
  for (const auto& [path, id] : records) appender.append(path, id);
  EXPECT_EQ(appended, expected);
  EXPECT_EQ(appended.at("a/b.lua"), (std::vector<std::uint64_t>{1, 2, 3, 5, 6, 9}));
  EXPECT_EQ(appended.at("c.lua"), (std::vector<std::uint64_t>{4, 7, 8}));

  // The same through the map grouping, whose values arrive in runs.
  IdMap<SymbolIndex, std::string> sites;
  for (const auto& [path, id] : records) sites.emplace(SymbolIndex(id), path);
  auto by_value = shared::group_map_ids_by_path(sites, [](const std::string& p) -> const std::string& { return p; });
  shared::IdsByPath looked_up;
  for (const auto& [id, path] : sites) looked_up[path].push_back(core::id_bits(id));
  EXPECT_EQ(by_value, looked_up);
}

}  // namespace
}  // namespace orvane::engine::analysis::model
