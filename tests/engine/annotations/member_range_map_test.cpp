// The flat name-to-range map: answers like a hash map's across its in-place and slotted sizes.
#include "engine/annotations/member_range_map.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::engine::annotations {
namespace {

syntax::TextRange at(std::uint32_t start) { return syntax::TextRange{start, start + 1}; }

// Sizes on both sides of the in-place search and of several slot regrowths, each checked
// against an ordered map fed the same writes (repeated names: the last assignment wins,
// emplace keeps the first).
TEST(MemberRangeMap, AnswersLikeAMapAtEverySize) {
  for (const int count : {0, 1, 8, 9, 17, 1000, 5000}) {
    MemberRangeMap map;
    std::map<std::string, syntax::TextRange> expected;
    std::vector<std::string> order;
    for (int i = 0; i < count; ++i) {
      const std::string name = "f" + std::to_string(i * 7 % (count / 2 + 1));
      if (!expected.contains(name)) order.push_back(name);
      if (i % 3 == 0) {
        map.emplace(name, at(i));
        expected.try_emplace(name, at(i));
      } else {
        map.insert_or_assign(name, at(i));
        expected.insert_or_assign(name, at(i));
      }
    }
    ASSERT_EQ(map.size(), expected.size()) << count;
    for (const auto& [name, range] : expected) {
      ASSERT_TRUE(map.contains(name)) << name;
      EXPECT_EQ(map.at(name), range) << name;
    }
    EXPECT_FALSE(map.contains("g"));
    EXPECT_EQ(map.find("f" + std::to_string(count)), map.end());
    EXPECT_THROW((void)map.at("g"), std::out_of_range);
    // Iteration follows first insertion.
    std::vector<std::string> seen;
    for (const auto& [name, range] : map) seen.emplace_back(name);
    EXPECT_EQ(seen, order) << count;
  }
}

// Names of every length from empty to well past the short-name hash's 16 bytes, each also with one
// byte changed at every position, in a slotted map and through a big batch: each is told apart.
TEST(MemberRangeMap, NamesOfEveryLengthAreToldApart) {
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ";
  std::vector<std::string> names;
  for (std::size_t n = 0; n <= 44; ++n) {  // 1,035 names: the batch is placed in slot order
    names.push_back(text.substr(0, n));
    for (std::size_t i = 0; i < n; ++i) {
      std::string changed = text.substr(0, n);
      changed[i] = '_';
      names.push_back(changed);
    }
  }
  MemberRangeMap single;
  MemberRangeMap::Batch batch;
  batch.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    single[names[i]] = at(static_cast<std::uint32_t>(i));
    batch.add(names[i], at(static_cast<std::uint32_t>(i)));
  }
  MemberRangeMap batched;
  batched.insert_or_assign_all(std::move(batch));
  for (const MemberRangeMap* map : {&single, &batched}) {
    ASSERT_EQ(map->size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(map->at(names[i]), at(static_cast<std::uint32_t>(i))) << names[i];
    EXPECT_FALSE(map->contains(text.substr(0, 45)));
    EXPECT_FALSE(map->contains("b_"));
  }
}

TEST(MemberRangeMap, EqualityIgnoresOrder) {
  MemberRangeMap forward;
  MemberRangeMap backward;
  for (std::uint32_t i = 0; i < 40; ++i) forward["n" + std::to_string(i)] = at(i);
  for (std::uint32_t i = 40; i-- > 0;) backward.emplace("n" + std::to_string(i), at(i));
  EXPECT_EQ(forward, backward);
  backward["n3"] = at(99);
  EXPECT_NE(forward, backward);
  backward["n3"] = at(3);
  backward["extra"] = at(0);
  EXPECT_NE(forward, backward);
  // A short map searched in place against one with slots.
  MemberRangeMap small;
  MemberRangeMap reserved;
  reserved.reserve(100);
  for (std::uint32_t i = 0; i < 3; ++i) {
    small["s" + std::to_string(i)] = at(i);
    reserved["s" + std::to_string(2 - i)] = at(2 - i);
  }
  EXPECT_EQ(small, reserved);
  EXPECT_EQ(MemberRangeMap{}, MemberRangeMap{});
}

TEST(MemberRangeMap, ReserveAndClearKeepAnswers) {
  MemberRangeMap map;
  map["a"] = at(1);
  map.reserve(64);  // slots built over one entry
  EXPECT_EQ(map.at("a"), at(1));
  for (std::uint32_t i = 0; i < 64; ++i) map.emplace("k" + std::to_string(i), at(i));
  EXPECT_EQ(map.size(), 65u);
  EXPECT_EQ(map.at("k63"), at(63));
  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_FALSE(map.contains("a"));
  map["b"] = at(2);
  EXPECT_EQ(map.size(), 1u);
  EXPECT_EQ(map.at("b"), at(2));
  // A copy answers on its own.
  MemberRangeMap copy = map;
  copy["b"] = at(5);
  EXPECT_EQ(map.at("b"), at(2));
}

// Names read out of the map itself go back in while its name text grows under them.
TEST(MemberRangeMap, NamesOfItsOwnTextGoBackIn) {
  MemberRangeMap map;
  map["a_long_enough_name"] = at(0);
  for (std::uint32_t i = 1; i < 200; ++i) {
    const std::string_view held = map.begin()->first;
    map[held.substr(0, 1 + i % held.size())] = at(i);
    // That add may have moved the text, so the name is read again.
    map.emplace(std::string(map.begin()->first) + std::to_string(i), at(i));
  }
  EXPECT_EQ(map.size(), 18u + 199u);
  EXPECT_EQ(map.begin()->first, "a_long_enough_name");
  EXPECT_EQ(map.at("a_long"), at(185));
  EXPECT_EQ(map.at("a_long_enough_name199"), at(199));
}

// A batch gives the map pair-by-pair writes would: small and big batches, onto empty (some with
// slots reserved already, more or fewer than the batch needs), short and slotted maps, with names repeated in the batch or held before it; the map then keeps
// answering and growing. Each case goes in as a batch grown pair by pair and as one reserved
// up front, which hashes a big batch's names as they are added: with no room for the names,
// with too little (it grows part way) and with the room of the text they are read from.
TEST(MemberRangeMap, BatchWritesMatchPairByPairWrites) {
  struct Case {
    const char* what;
    int held;
    int count;
    int repeat_every;  // a batch name reused every this many pairs (0: none)
    bool overlap;      // the batch starts with names held before it
    int reserved;      // the map reserves room for this many first (0: none)
  };
  const Case cases[] = {
      {"empty batch", 0, 0, 0, false, 0},         {"small onto empty", 0, 100, 0, false, 0},
      {"big onto empty", 0, 5000, 0, false, 0},   {"big onto short", 5, 3000, 0, false, 0},
      {"big onto slotted", 2000, 3000, 0, false, 0}, {"repeat in big batch", 0, 3000, 997, false, 0},
      {"repeat in small batch", 3, 50, 7, false, 0}, {"big names held before", 300, 2000, 0, true, 0},
      {"big onto reserved empty", 0, 5000, 0, false, 20000}, {"big past reserved empty", 0, 5000, 0, false, 100},
      {"repeat onto reserved empty", 0, 3000, 997, false, 20000},
  };
  enum class Room { Unreserved, None, Short, Text };
  for (const Room room : {Room::Unreserved, Room::None, Room::Short, Room::Text}) {
    const char* const room_names[] = {" (unreserved batch)", " (reserved, no name room)", " (reserved, short name room)",
                                      " (reserved, text's room)"};
    for (const Case& c : cases) {
      const std::string what = std::string(c.what) + room_names[static_cast<int>(room)];
      std::vector<std::string> names;
      for (int i = 0; i < c.count; ++i) {
        std::string name = "b" + std::to_string(i);
        if (c.overlap && i < c.held) name = "h" + std::to_string(c.held - 1 - i);
        if (c.repeat_every != 0 && i > 0 && i % c.repeat_every == 0) name = "b" + std::to_string(i / c.repeat_every);
        names.push_back(std::move(name));
      }
      // The names in order with a byte between them, read through views of it.
      std::string text;
      std::vector<std::size_t> starts;
      for (const std::string& name : names) {
        starts.push_back(text.size());
        text += name;
        text += ',';
      }
      MemberRangeMap batched;
      MemberRangeMap single;
      batched.reserve(static_cast<std::size_t>(c.reserved));
      for (int i = 0; i < c.held; ++i) {
        batched["h" + std::to_string(i)] = at(i);
        single["h" + std::to_string(i)] = at(i);
      }
      MemberRangeMap::Batch batch;
      if (room != Room::Unreserved) {
        const std::size_t bytes = room == Room::None ? 0 : room == Room::Short ? text.size() / 3 : text.size();
        batch.reserve(static_cast<std::size_t>(c.count), bytes);
      }
      for (int i = 0; i < c.count; ++i) {
        const std::string& name = names[i];
        batch.add(std::string_view(text).substr(starts[i], name.size()), at(100000 + i));
        single.insert_or_assign(name, at(100000 + i));
      }
      // The map keeps its own copy of the names: they are overwritten once the batch is in.
      batched.insert_or_assign_all(std::move(batch));
      std::fill(text.begin(), text.end(), '#');
      for (std::string& name : names) std::fill(name.begin(), name.end(), '#');
      ASSERT_TRUE(std::equal(batched.begin(), batched.end(), single.begin(), single.end())) << what;
      for (const auto& [name, range] : single) EXPECT_EQ(batched.at(name), range) << what << " " << name;
      EXPECT_FALSE(batched.contains("missing")) << what;
      // Later writes find the batch's names and place new ones.
      for (int i = 0; i < 2000; i += 3) {
        batched.emplace("b" + std::to_string(i), at(1));
        batched["n" + std::to_string(i)] = at(2);
        single.emplace("b" + std::to_string(i), at(1));
        single["n" + std::to_string(i)] = at(2);
      }
      EXPECT_TRUE(std::equal(batched.begin(), batched.end(), single.begin(), single.end())) << what;
      EXPECT_EQ(batched.at("n1998"), at(2)) << what;
    }
  }
}

}  // namespace
}  // namespace orvane::engine::annotations
