// Freezing a store's own parts into shared bases: only over an empty base, in order, with
// the own part left empty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/model/layered_vec.hpp"
#include "engine/analysis/model/shared_map.hpp"
#include "engine/analysis/model/shared_chunk_vec.hpp"
#include "engine/analysis/support/guarded.hpp"

namespace orvane::engine::analysis::model {
namespace {

TEST(FreezeTest, LayeredVecFreezesAppendedOverAnEmptyBase) {
  struct Case {
    const char* label;
    bool has_base_vector;        // from_list (possibly empty) rather than default-built
    std::vector<int> base;
    std::vector<int> appended;
    std::uint64_t base_len_after;
  };
  const std::vector<Case> cases = {
      {"no base at all", false, {}, {1, 2, 3}, 3},
      {"an empty base", true, {}, {4, 5}, 2},
      {"nothing appended", false, {}, {}, 0},
      {"a non-empty base is left alone", true, {7}, {8, 9}, 1},
  };
  for (const Case& c : cases) {
    LayeredVec<int> v = c.has_base_vector ? LayeredVec<int>::from_list(c.base) : LayeredVec<int>();
    for (int x : c.appended) v.push(x);
    const std::vector<int> before = v.to_list();
    v.freeze_appended();
    EXPECT_EQ(v.to_list(), before) << c.label;
    EXPECT_EQ(v.base_len(), c.base_len_after) << c.label;
  }

  // Once frozen, a clone shares the elements and writes through a copy.
  LayeredVec<int> frozen;
  frozen.push(1);
  frozen.push(2);
  frozen.freeze_appended();
  LayeredVec<int> clone = frozen;
  EXPECT_EQ(frozen.base_holders(), 2u);
  clone.get_mut(1) = 20;
  EXPECT_EQ(frozen.get(1), 2);
  EXPECT_EQ(clone.get(1), 20);
  EXPECT_EQ(clone.push(3), 2u);
  EXPECT_EQ(frozen.len(), 2u);
}

TEST(FreezeTest, FreezingHandsElementsOverWhereTheyLie) {
  LayeredVec<std::string> v;
  for (int i = 0; i < 40; ++i) v.push("s" + std::to_string(i));
  std::vector<const std::string*> before;
  for (std::uint64_t i = 0; i < v.len(); ++i) before.push_back(&v.get(i));
  v.freeze_appended();
  ASSERT_EQ(v.base_len(), 40u);
  for (std::uint64_t i = 0; i < v.len(); ++i) EXPECT_EQ(&v.get(i), before[i]) << i;

  // The only holder changes its frozen base in place; once cloned, writes go to copies
  // and appends follow the frozen part.
  v.get_mut(3) = "three";
  EXPECT_EQ(&v.get(3), before[3]);
  EXPECT_EQ(v.copy_count(), 0u);
  LayeredVec<std::string> clone = v;
  clone.get_mut(39) = "last";
  EXPECT_EQ(clone.copy_count(), 1u);
  EXPECT_EQ(v.get(39), "s39");
  EXPECT_EQ(clone.get(39), "last");
  EXPECT_EQ(clone.get(3), "three");
  EXPECT_EQ(clone.push("new"), 40u);
  EXPECT_EQ(clone.to_list().back(), "new");
  EXPECT_EQ(v.len(), 40u);
  EXPECT_EQ(v.find(40), nullptr);

  // Moved and assigned vectors keep the frozen base.
  LayeredVec<std::string> moved = std::move(clone);
  EXPECT_EQ(moved.get(0), "s0");
  EXPECT_EQ(moved.get(39), "last");
  LayeredVec<std::string> assigned;
  assigned = v;
  EXPECT_EQ(assigned.get(3), "three");
  EXPECT_EQ(v.base_holders(), 3u);  // v, the moved clone and the assigned one
}

// A layer over a frozen base reads base, copied and appended elements by three paths: every
// index agrees with a plain list before and after copies, across the growing and the full-size
// chunks, and an index past the end still stops naming the caller.
TEST(FreezeTest, LayerReadsAgreeWithAPlainListOverAFrozenBase) {
  LayeredVec<int> stub;
  std::vector<int> expected;
  const std::size_t base = SharedChunkVec<int>::grown_places() + 2 * SharedChunkVec<int>::chunk_places() + 5;
  for (std::size_t i = 0; i < base; ++i) {
    stub.push(static_cast<int>(i));
    expected.push_back(static_cast<int>(i));
  }
  stub.freeze_appended();
  LayeredVec<int> layer = stub;
  for (int i = 0; i < 3000; ++i) {
    layer.push(-i);
    expected.push_back(-i);
  }
  const auto agrees = [&](const char* label) {
    ASSERT_EQ(layer.len(), expected.size()) << label;
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(layer.get(i), expected[i]) << label << " at " << i;
  };
  agrees("no copies");
  for (std::size_t i : {std::size_t{0}, std::size_t{7}, base - 1, SharedChunkVec<int>::grown_places() + 1}) {
    layer.get_mut(i) = 1000000 + static_cast<int>(i);
    expected[i] = 1000000 + static_cast<int>(i);
  }
  layer.get_mut(base + 10) = 42;
  expected[base + 10] = 42;
  agrees("after copies");
  EXPECT_EQ(stub.get(base - 1), static_cast<int>(base - 1));
  const auto message = testing::stop_message([&] { return layer.get(expected.size()); });
  ASSERT_TRUE(message);
  EXPECT_NE(message->find("index out of bounds"), std::string::npos);
  EXPECT_NE(message->find("freeze_test.cpp"), std::string::npos);
}

TEST(FreezeTest, SharedMapFreezesOwnEntriesOverAnEmptyBase) {
  using Map = SharedMap<core::SymbolIndex, std::string>;
  const auto id = [](std::uint64_t n) { return core::SymbolIndex::global(n); };

  Map fresh;
  fresh.get_mut_copy(id(1)) = "a";
  fresh.get_mut_copy(id(2)) = "b";
  fresh.freeze_overlay();
  EXPECT_TRUE(fresh.overlay().empty());
  EXPECT_EQ(fresh.size(), 2u);
  EXPECT_EQ(*fresh.get(id(2)), "b");
  Map clone = fresh;
  EXPECT_EQ(fresh.base_holders(), 2u);
  clone.get_mut_copy(id(2)) = "changed";
  EXPECT_EQ(*fresh.get(id(2)), "b");

  Map empty_base = Map::from_map({});
  empty_base.get_mut_copy(id(3)) = "c";
  empty_base.freeze_overlay();
  EXPECT_TRUE(empty_base.overlay().empty());
  EXPECT_EQ(*empty_base.get(id(3)), "c");

  Map over_base = Map::from_map({{id(1), "base"}});
  over_base.get_mut_copy(id(4)) = "own";
  over_base.freeze_overlay();
  EXPECT_EQ(over_base.overlay().size(), 1u);
  EXPECT_EQ(*over_base.get(id(4)), "own");
  EXPECT_EQ(*over_base.get(id(1)), "base");
}

}  // namespace
}  // namespace orvane::engine::analysis::model
