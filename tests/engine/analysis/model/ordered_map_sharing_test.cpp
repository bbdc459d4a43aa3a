// Copies of an insertion-ordered map share entries yet behave as deep copies: each
// copy sees exactly its own entries, and a write to one never shows in another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/analysis/model/ordered_map.hpp"

namespace orvane::engine::analysis::model {
namespace {

using Map = OrderedStringMap<int>;
// What a deep-copying map would hold, in insertion order.
using Model = std::vector<std::pair<std::string, int>>;

enum class Op {
  Fill,        // keys k<from>..k<to-1>, value = number
  Copy,        // map = other
  Append,      // insert_or_assign of an absent key
  Assign,      // insert_or_assign of a present key
  WriteFind,   // *find(key) = value
  Bracket,     // map[key] = value
  TryEmplace,  // try_emplace(key, value)
  AppendAbsent,  // append_absent of a key the map lacks
  WriteAll,    // every value through non-const iteration
  Erase,
  Clear,
  Reserve,     // reserve(to): a size hint, never a change of contents
  // keys k<from>..k<to-1> hashed and their slots prefetched first, then each inserted:
  // insert_or_assign_default (value = number), or try_emplace_default with `key` "first"
  PrefetchedFill,
};

struct Step {
  Op op;
  int map;
  int other = 0;  // Copy: source; Fill: from
  int to = 0;     // Fill: end
  std::string key = {};
  int value = 0;
};

void apply(Map& map, Model& model, const Step& s) {
  auto at = [&](const std::string& key) {
    return std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == key; });
  };
  switch (s.op) {
    case Op::Fill:
      for (int i = s.other; i < s.to; ++i) {
        const std::string key = "k" + std::to_string(i);
        map.insert_or_assign(key, i + s.value);
        if (auto it = at(key); it != model.end()) it->second = i + s.value;
        else model.emplace_back(key, i + s.value);
      }
      break;
    case Op::Copy:
    case Op::Clear:
      break;
    case Op::Append:
    case Op::Assign:
      map.insert_or_assign(s.key, s.value);
      if (auto it = at(s.key); it != model.end()) it->second = s.value;
      else model.emplace_back(s.key, s.value);
      break;
    case Op::WriteFind:
      if (int* found = map.find(s.key)) *found = s.value;
      if (auto it = at(s.key); it != model.end()) it->second = s.value;
      break;
    case Op::Bracket:
      map[s.key] = s.value;
      if (auto it = at(s.key); it != model.end()) it->second = s.value;
      else model.emplace_back(s.key, s.value);
      break;
    case Op::TryEmplace:
      map.try_emplace(s.key, s.value);
      if (at(s.key) == model.end()) model.emplace_back(s.key, s.value);
      break;
    case Op::AppendAbsent:
      ASSERT_FALSE(map.contains(s.key));
      map.append_absent(s.key, int{s.value});
      model.emplace_back(s.key, s.value);
      break;
    case Op::WriteAll:
      for (auto& [key, value] : map) value = s.value;
      for (auto& e : model) e.second = s.value;
      break;
    case Op::Reserve:
      map.reserve(static_cast<std::size_t>(s.to));
      break;
    case Op::PrefetchedFill: {
      std::vector<std::string> ahead;
      for (int i = s.other; i < s.to; ++i) {
        ahead.push_back("k" + std::to_string(i));
        map.prefetch(Map::key_hash(ahead.back()));
      }
      for (std::size_t j = 0; j < ahead.size(); ++j) {
        const std::string& key = ahead[j];
        const int value = static_cast<int>(j) + s.other + s.value;
        if (s.key == "first") {
          if (auto [slot, fresh] = map.try_emplace_default(key); fresh) *slot = value;
          if (at(key) == model.end()) model.emplace_back(key, value);
        } else {
          map.insert_or_assign_default(key) = value;
          if (auto it = at(key); it != model.end()) it->second = value;
          else model.emplace_back(key, value);
        }
      }
      break;
    }
    case Op::Erase:
      EXPECT_EQ(map.erase(s.key), at(s.key) != model.end());
      if (auto it = at(s.key); it != model.end()) model.erase(it);
      break;
  }
}

// Order, size, every key's value through the const and the indexed paths, and misses.
void expect_same(const Map& map, const Model& model, const std::string& where) {
  SCOPED_TRACE(where);
  Model seen;
  for (const auto& [key, value] : map) seen.emplace_back(key, value);
  EXPECT_EQ(seen, model);
  EXPECT_EQ(map.size(), model.size());
  EXPECT_EQ(map.empty(), model.empty());
  for (const auto& [key, value] : model) {
    const int* found = map.find(key);
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(*found, value) << key;
  }
  for (const char* absent : {"x", "y", "z", "w", "k99", "k13"}) {
    const bool in_model = std::any_of(model.begin(), model.end(), [&](const auto& e) { return e.first == absent; });
    EXPECT_EQ(map.contains(absent), in_model) << absent;
  }
}

struct SharingCase {
  const char* name;
  std::vector<Step> steps;
};

TEST(OrderedStringMapSharingTest, CopiesBehaveAsDeepCopies) {
  // Three or twelve entries before the copy: scanned and indexed maps.
  const std::vector<SharingCase> cases = {
      {"copy then append to the copy",
       {{Op::Fill, 0, 0, 3}, {Op::Copy, 1, 0}, {Op::Append, 1, 0, 0, "x", 1}}},
      {"copy then append to the original",
       {{Op::Fill, 0, 0, 3}, {Op::Copy, 1, 0}, {Op::Append, 0, 0, 0, "x", 1}}},
      {"older appends after the newer did",
       {{Op::Fill, 0, 0, 3}, {Op::Copy, 1, 0}, {Op::Append, 1, 0, 0, "x", 1}, {Op::Append, 0, 0, 0, "y", 2},
        {Op::Append, 1, 0, 0, "y", 3}}},
      {"same key appended on both sides",
       {{Op::Fill, 0, 0, 12}, {Op::Copy, 1, 0}, {Op::Append, 1, 0, 0, "x", 1}, {Op::Append, 0, 0, 0, "x", 2}}},
      {"both sides grow past the scan limit",
       {{Op::Fill, 0, 0, 6}, {Op::Copy, 1, 0}, {Op::Fill, 1, 6, 14, "", 100}, {Op::Fill, 0, 6, 14, "", 200},
        {Op::Append, 0, 0, 0, "x", 1}, {Op::Append, 1, 0, 0, "y", 2}}},
      {"crossing the scan limit after the copy",
       {{Op::Fill, 0, 0, 8}, {Op::Copy, 1, 0}, {Op::Append, 1, 0, 0, "x", 1}, {Op::Append, 0, 0, 0, "y", 2},
        {Op::Append, 0, 0, 0, "z", 3}}},
      {"chain of versions, the oldest appends last",
       {{Op::Fill, 0, 0, 10}, {Op::Copy, 1, 0}, {Op::Append, 1, 0, 0, "x", 1}, {Op::Copy, 2, 1},
        {Op::Append, 2, 0, 0, "y", 2}, {Op::Append, 0, 0, 0, "z", 3}, {Op::Append, 1, 0, 0, "w", 4}}},
      {"value change through find on the copy",
       {{Op::Fill, 0, 0, 3}, {Op::Copy, 1, 0}, {Op::WriteFind, 1, 0, 0, "k1", -1}}},
      {"value change through find on the original",
       {{Op::Fill, 0, 0, 12}, {Op::Copy, 1, 0}, {Op::WriteFind, 0, 0, 0, "k10", -1}, {Op::Append, 0, 0, 0, "x", 1}}},
      {"find of an absent key writes nothing",
       {{Op::Fill, 0, 0, 12}, {Op::Copy, 1, 0}, {Op::WriteFind, 1, 0, 0, "x", -1}, {Op::Append, 1, 0, 0, "y", 1}}},
      {"assign of a present key on a shared map",
       {{Op::Fill, 0, 0, 12}, {Op::Copy, 1, 0}, {Op::Assign, 1, 0, 0, "k0", -1}, {Op::Append, 1, 0, 0, "x", 1}}},
      {"operator[] on a shared map",
       {{Op::Fill, 0, 0, 3}, {Op::Copy, 1, 0}, {Op::Bracket, 0, 0, 0, "k2", -1}, {Op::Bracket, 1, 0, 0, "x", 5}}},
      {"try_emplace on a shared map",
       {{Op::Fill, 0, 0, 12}, {Op::Copy, 1, 0}, {Op::TryEmplace, 1, 0, 0, "k3", -1}, {Op::TryEmplace, 1, 0, 0, "x", 7},
        {Op::TryEmplace, 0, 0, 0, "y", 8}}},
      {"append_absent on both sides of a copy, scanned and indexed",
       {{Op::Fill, 0, 0, 7}, {Op::Copy, 1, 0}, {Op::AppendAbsent, 1, 0, 0, "x", 1}, {Op::AppendAbsent, 1, 0, 0, "y", 2},
        {Op::AppendAbsent, 0, 0, 0, "y", 3}, {Op::AppendAbsent, 0, 0, 0, "z", 4}, {Op::Append, 1, 0, 0, "z", 5}}},
      {"append_absent onto an empty map",
       {{Op::AppendAbsent, 0, 0, 0, "x", 1}, {Op::Copy, 1, 0}, {Op::AppendAbsent, 1, 0, 0, "y", 2}}},
      {"writes through non-const iteration",
       {{Op::Fill, 0, 0, 12}, {Op::Copy, 1, 0}, {Op::Append, 1, 0, 0, "x", 1}, {Op::WriteAll, 1, 0, 0, "", 7},
        {Op::WriteAll, 0, 0, 0, "", 9}}},
      {"erase on a shared map",
       {{Op::Fill, 0, 0, 12}, {Op::Copy, 1, 0}, {Op::Erase, 1, 0, 0, "k4"}, {Op::Append, 1, 0, 0, "x", 1},
        {Op::Erase, 0, 0, 0, "k11"}, {Op::Append, 0, 0, 0, "y", 2}}},
      {"erase below the scan limit",
       {{Op::Fill, 0, 0, 9}, {Op::Copy, 1, 0}, {Op::Erase, 0, 0, 0, "k0"}, {Op::Append, 1, 0, 0, "x", 1}}},
      {"clear on a shared map",
       {{Op::Fill, 0, 0, 12}, {Op::Copy, 1, 0}, {Op::Clear, 1}, {Op::Append, 1, 0, 0, "x", 1},
        {Op::Append, 0, 0, 0, "y", 2}}},
      {"the newer copy goes away, the older appends",
       {{Op::Fill, 0, 0, 12}, {Op::Copy, 1, 0}, {Op::Fill, 1, 12, 20}, {Op::Clear, 1}, {Op::Append, 0, 0, 0, "x", 1},
        {Op::Append, 0, 0, 0, "k13", 2}}},
      {"copy assigned over a filled map",
       {{Op::Fill, 0, 0, 12}, {Op::Fill, 1, 0, 3, "", 50}, {Op::Copy, 1, 0}, {Op::Append, 1, 0, 0, "x", 1}}},
      {"copy of an empty map",
       {{Op::Copy, 1, 0}, {Op::Append, 1, 0, 0, "x", 1}, {Op::Append, 0, 0, 0, "y", 2}}},
      // A reservation sizes the index only: more or fewer keys than reserved, repeated
      // keys, a hint given late or to a shared map all read the same as without one.
      {"reserved for more keys than come",
       {{Op::Reserve, 0, 0, 500}, {Op::Fill, 0, 0, 12}, {Op::Fill, 0, 3, 10, "", 50}, {Op::Assign, 0, 0, 0, "k11", -1}}},
      {"reserved for fewer keys than come",
       {{Op::Reserve, 0, 0, 10}, {Op::Fill, 0, 0, 70}, {Op::Fill, 0, 0, 70, "", 7}, {Op::Append, 0, 0, 0, "x", 1}}},
      {"a reservation within the scan limit",
       {{Op::Reserve, 0, 0, 5}, {Op::Fill, 0, 0, 4}, {Op::Reserve, 0, 0, 0}, {Op::Fill, 0, 0, 12}}},
      {"reserved after the index is built",
       {{Op::Fill, 0, 0, 20}, {Op::Reserve, 0, 0, 300}, {Op::Fill, 0, 15, 40}, {Op::Erase, 0, 0, 0, "k16"},
        {Op::Append, 0, 0, 0, "x", 1}}},
      {"a reserved map copied and both appended to",
       {{Op::Reserve, 0, 0, 64}, {Op::Fill, 0, 0, 12}, {Op::Copy, 1, 0}, {Op::Fill, 1, 12, 30, "", 100},
        {Op::Fill, 0, 12, 30, "", 200}, {Op::Append, 1, 0, 0, "x", 1}}},
      {"a copy reserves while it shares",
       {{Op::Fill, 0, 0, 10}, {Op::Copy, 1, 0}, {Op::Reserve, 1, 0, 200}, {Op::Fill, 1, 10, 40},
        {Op::Reserve, 0, 0, 200}, {Op::Fill, 0, 10, 25, "", 300}}},
      {"the newer copy goes away, the older reserves and appends",
       {{Op::Fill, 0, 0, 12}, {Op::Copy, 1, 0}, {Op::Fill, 1, 12, 20}, {Op::Clear, 1}, {Op::Reserve, 0, 0, 100},
        {Op::Fill, 0, 14, 30, "", 5}}},
      {"reserved, cleared and refilled",
       {{Op::Reserve, 0, 0, 100}, {Op::Fill, 0, 0, 30}, {Op::Clear, 0}, {Op::Fill, 0, 5, 20}}},
      // Slots prefetched before their inserts, each insert hashing its key once for its
      // lookup and its add: right when the insert crosses the scan limit, grows the index,
      // or first detaches a shared store; a run may repeat keys already there.
      {"prefetched inserts from empty through the index's growth",
       {{Op::PrefetchedFill, 0, 0, 70}, {Op::PrefetchedFill, 0, 60, 80, "", 500}}},
      {"prefetched inserts into a shared copy, scanned and indexed",
       {{Op::Fill, 0, 0, 8}, {Op::Copy, 1, 0}, {Op::PrefetchedFill, 1, 4, 40, "", 100}, {Op::Copy, 2, 1},
        {Op::PrefetchedFill, 2, 30, 50, "", 200}, {Op::PrefetchedFill, 1, 35, 45, "", 300}}},
      {"prefetched first-wins inserts over present keys, shared",
       {{Op::Reserve, 0, 0, 64}, {Op::Fill, 0, 0, 20}, {Op::Copy, 1, 0}, {Op::PrefetchedFill, 1, 10, 40, "first", 100},
        {Op::PrefetchedFill, 0, 0, 12, "first", 200}, {Op::Append, 1, 0, 0, "x", 1}}},
      {"prefetched inserts after an erase re-indexed the store",
       {{Op::Fill, 0, 0, 20}, {Op::Erase, 0, 0, 0, "k3"}, {Op::PrefetchedFill, 0, 0, 30, "", 50}}},
  };
  for (const SharingCase& c : cases) {
    SCOPED_TRACE(c.name);
    Map maps[3];
    Model models[3];
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      if (s.op == Op::Copy) {
        maps[s.map] = maps[s.other];
        models[s.map] = models[s.other];
      } else if (s.op == Op::Clear) {
        maps[s.map].clear();
        models[s.map].clear();
      } else {
        apply(maps[s.map], models[s.map], s);
      }
      for (int m = 0; m < 3; ++m)
        expect_same(maps[m], models[m], "after step " + std::to_string(i) + ", map " + std::to_string(m));
    }
  }
}

TEST(OrderedStringMapSharingTest, ReferencesSurviveAppendsOfTheMapThatMadeThem) {
  Map map;
  for (int i = 0; i < 12; ++i) map.insert_or_assign("k" + std::to_string(i), i);
  // A newer copy grows in place behind the map's own entries.
  {
    Map newer = map;
    for (int i = 12; i < 40; ++i) newer.insert_or_assign("k" + std::to_string(i), i);
  }
  // Alone again, with entries past its own left behind: a write stays in place.
  int* first = map.find("k0");
  int* last = map.find("k11");
  for (int i = 0; i < 30; ++i) map.insert_or_assign("m" + std::to_string(i), i);
  EXPECT_EQ(first, map.find("k0"));
  EXPECT_EQ(last, map.find("k11"));
  EXPECT_EQ(map.size(), 42u);
  EXPECT_FALSE(map.contains("k12"));
  // A copy made and grown later does not move the original's entries.
  Map later = map;
  later.insert_or_assign("z", 1);
  map.insert_or_assign("y", 2);
  *map.find("k0") = -5;
  EXPECT_EQ(*later.find("k0"), 0);
  EXPECT_EQ(*map.find("k0"), -5);
  EXPECT_FALSE(later.contains("y"));
  EXPECT_FALSE(map.contains("z"));
}

TEST(OrderedStringMapSharingTest, EqualityOfSharedAndDivergedCopies) {
  Map a;
  for (int i = 0; i < 10; ++i) a.insert_or_assign("k" + std::to_string(i), i);
  Map b = a;
  EXPECT_EQ(a, b);
  b.insert_or_assign("x", 1);
  EXPECT_NE(a, b);
  a.insert_or_assign("x", 1);
  EXPECT_EQ(a, b);  // same entries, different stores
  *b.find("k3") = 30;
  EXPECT_NE(a, b);
  // A prefix sharer is not equal to the longer map it shares with.
  Map c = a;
  a.insert_or_assign("y", 2);
  EXPECT_NE(a, c);
  EXPECT_EQ(c.size(), 11u);
}

TEST(OrderedStringMapSharingTest, MovedFromMapIsEmptyAndUsable) {
  Map a;
  for (int i = 0; i < 10; ++i) a.insert_or_assign("k" + std::to_string(i), i);
  Map b = a;
  Map c = std::move(a);
  EXPECT_TRUE(a.empty());  // NOLINT: moved-from is empty by contract
  a.insert_or_assign("x", 1);
  EXPECT_EQ(a.size(), 1u);
  c.insert_or_assign("y", 2);
  b.insert_or_assign("z", 3);
  EXPECT_TRUE(c.contains("y"));
  EXPECT_FALSE(c.contains("z"));
  EXPECT_FALSE(b.contains("y"));
  EXPECT_EQ(c.size(), 11u);
  EXPECT_EQ(b.size(), 11u);
}

TEST(OrderedStringSetSharingTest, CopiesOfASetStayApart) {
  OrderedStringSet a;
  for (int i = 0; i < 10; ++i) a.insert("s" + std::to_string(i));
  OrderedStringSet b = a;
  EXPECT_TRUE(b.insert("x"));
  EXPECT_TRUE(a.insert("y"));
  EXPECT_FALSE(a.contains("x"));
  EXPECT_FALSE(b.contains("y"));
  EXPECT_TRUE(b.erase("s0"));
  EXPECT_TRUE(a.contains("s0"));
  EXPECT_EQ(*a.first(), "s0");
  EXPECT_EQ(*b.first(), "s1");
  std::vector<std::string> order(b.begin(), b.end());
  EXPECT_EQ(order.size(), 10u);
  EXPECT_EQ(order.back(), "x");
  EXPECT_NE(a, b);
}

// Threads copy one map and grow their copies at once: one of them may extend the
// shared entries, the others must take their own, and the original reads on unchanged.
TEST(OrderedStringMapSharingTest, ConcurrentCopiesGrowApart) {
  Map base;
  for (int i = 0; i < 20; ++i) base.insert_or_assign("k" + std::to_string(i), i);
  constexpr int THREADS = 8;
  std::vector<Map> grown(THREADS);
  std::vector<int> base_misses(THREADS, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&, t] {
      const Map& shared = base;
      Map mine = shared;
      for (int i = 0; i < 200; ++i) {
        mine.insert_or_assign("t" + std::to_string(t) + "_" + std::to_string(i), i);
        const int* seen = shared.find("k" + std::to_string(i % 20));
        if (!seen || *seen != i % 20) ++base_misses[t];
      }
      grown[t] = std::move(mine);
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(base.size(), 20u);
  for (int t = 0; t < THREADS; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(base_misses[t], 0);
    ASSERT_EQ(grown[t].size(), 220u);
    for (int other = 0; other < THREADS; ++other)
      EXPECT_EQ(grown[t].contains("t" + std::to_string(other) + "_0"), other == t);
    EXPECT_EQ(*grown[t].find("t" + std::to_string(t) + "_199"), 199);
    EXPECT_EQ(*grown[t].find("k19"), 19);
    EXPECT_EQ((grown[t].begin() + 20)->first, "t" + std::to_string(t) + "_0");
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::model
