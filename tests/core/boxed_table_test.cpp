// BoxedTable reads like its table whether or not one was ever written, and copies never share.
#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/boxed_table.hpp"

namespace orvane::core {
namespace {

using Map = std::unordered_map<std::string, std::string>;
using Set = std::unordered_set<std::string>;

TEST(BoxedTable, AnUnwrittenTableReadsAsAnEmptyOne) {
  const BoxedTable<Map> map;
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.size(), 0u);
  // `begin` and `end` are separate calls, and comparing iterators of two different containers is
  // undefined, so an unwritten box must answer both from the same empty table.
  EXPECT_EQ(map.begin(), map.end());
  EXPECT_EQ(map.find("k"), map.end());
  EXPECT_FALSE(map.contains("k"));
  EXPECT_EQ(map.count("k"), 0u);
  EXPECT_THROW((void)map.at("k"), std::out_of_range);
  EXPECT_EQ(map, Map{});
  // Code that takes a plain `const Map&` can be handed a box that was never written.
  const Map& as_table = map;
  EXPECT_TRUE(as_table.empty());
}

TEST(BoxedTable, WritesReachTheHeldTable) {
  using Write = void (*)(BoxedTable<Map>&);
  // The lambdas capture nothing, so they convert to the plain function pointer `Write`. Each one
  // runs on a new box and is therefore the first write that box sees.
  const std::pair<const char*, Write> writes[] = {
      {"insert", [](BoxedTable<Map>& m) { m.insert({"k", "v"}); }},
      {"emplace", [](BoxedTable<Map>& m) { m.emplace("k", "v"); }},
      {"try_emplace", [](BoxedTable<Map>& m) { m.try_emplace("k", "v"); }},
      {"insert_or_assign", [](BoxedTable<Map>& m) { m.insert_or_assign("k", "v"); }},
      {"subscript", [](BoxedTable<Map>& m) { m["k"] = "v"; }},
      {"list", [](BoxedTable<Map>& m) { m = {{"k", "v"}}; }},
      {"table", [](BoxedTable<Map>& m) { m = Map{{"k", "v"}}; }},
      {"edit", [](BoxedTable<Map>& m) { m.edit()["k"] = "v"; }},
  };
  for (const auto& [name, write] : writes) {
    SCOPED_TRACE(name);
    BoxedTable<Map> map;
    write(map);
    EXPECT_EQ(map, (Map{{"k", "v"}}));
    EXPECT_EQ(map.size(), 1u);
    EXPECT_TRUE(map.contains("k"));
    EXPECT_EQ(map.count("k"), 1u);
    ASSERT_NE(map.find("k"), map.end());
    EXPECT_EQ(map.find("k")->second, "v");
    EXPECT_EQ(map.at("k"), "v");
    EXPECT_EQ(map.erase("k"), 1u);
    EXPECT_TRUE(map.empty());
  }
}

TEST(BoxedTable, EmptyEqualsEmptyAndCopiesAreDeep) {
  BoxedTable<Set> emptied = {"a"};
  // The box has been written and then loses its last element; equality must go by content, not by
  // whether a write ever happened.
  emptied.erase("a");
  EXPECT_EQ(emptied, BoxedTable<Set>{});
  BoxedTable<Set> cleared = {"a"};
  cleared.clear();
  EXPECT_EQ(cleared, BoxedTable<Set>{});
  EXPECT_EQ(BoxedTable<Set>(Set{}), BoxedTable<Set>{});
  EXPECT_NE(BoxedTable<Set>{"a"}, BoxedTable<Set>{});

  BoxedTable<Set> original = {"a"};
  BoxedTable<Set> copy = original;
  copy.insert("b");
  EXPECT_EQ(original, Set{"a"});
  EXPECT_EQ(copy, (Set{"a", "b"}));
  // Assigns over a box that already holds `a` and `b`: the old content is replaced, not merged,
  // and the insert that follows must again leave `original` alone.
  copy = original;
  EXPECT_EQ(copy, original);
  copy.insert("c");
  EXPECT_EQ(original, Set{"a"});

  BoxedTable<Set> moved = std::move(copy);
  EXPECT_EQ(moved, (Set{"a", "c"}));
  EXPECT_TRUE(copy.empty());  // NOLINT: the moved-from state is specified
  // A moved-from box stays usable: erasing the `a` it held before the move finds nothing and
  // returns 0.
  EXPECT_EQ(copy.erase("a"), 0u);
}

}  // namespace
}  // namespace orvane::core
