// Records put in id order through the slot table or the sort, checked against a plain sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/ids.hpp"
#include "engine/pre_globals/workspace/dense_id_order.hpp"

namespace orvane::engine::pre_globals::workspace {
namespace {

using Id = core::RecordIndex<core::FunctionIndexTag>;

// Ids `first + i * step` for i below `count`, shuffled as a hash map's walk would leave them.
std::vector<Id> shuffled_ids(std::uint64_t first, std::size_t count, std::uint64_t step, bool global) {
  std::vector<Id> ids;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t position = first + i * step;
    ids.push_back(global ? Id::global(position) : Id(position));
  }
  std::mt19937 random(static_cast<std::uint32_t>(count * 31 + step));
  std::shuffle(ids.begin(), ids.end(), random);
  return ids;
}

TEST(DenseIdOrder, MatchesSortOverDenseSparseAndShortLists) {
  struct Case {
    const char* name;
    std::vector<Id> ids;
  };
  std::vector<Case> cases;
  cases.push_back({"dense layer ids", shuffled_ids(5000, 3000, 1, true)});
  cases.push_back({"dense with gaps", shuffled_ids(7, 500, 3, false)});
  cases.push_back({"too sparse for slots", shuffled_ids(0, 200, 1000, true)});
  cases.push_back({"short list", shuffled_ids(40, 20, 1, true)});
  cases.push_back({"stub and layer ids mixed", shuffled_ids(0, 100, 1, false)});
  for (Id id : shuffled_ids(0, 100, 1, true)) cases.back().ids.push_back(id);
  cases.push_back({"empty", {}});
  for (Case& c : cases) {
    std::vector<Id> expected = c.ids;
    std::sort(expected.begin(), expected.end());
    order_by_dense_id(c.ids, [](Id id) { return id.value(); });
    EXPECT_EQ(c.ids, expected) << c.name;
  }
}

TEST(DenseIdOrder, CarriesPayloadsAndSortsRepeatedIds) {
  // Each id's payload moves with it.
  std::vector<std::pair<std::string, Id>> entries;
  for (Id id : shuffled_ids(100, 64, 1, true)) entries.emplace_back("f" + std::to_string(id.position()), id);
  order_by_dense_id(entries, [](const std::pair<std::string, Id>& e) { return e.second.value(); });
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].second, Id::global(100 + i));
    EXPECT_EQ(entries[i].first, "f" + std::to_string(100 + i));
  }
  // A repeated id cannot take one slot: the list is sorted instead and keeps both.
  std::vector<Id> repeated = shuffled_ids(0, 50, 1, true);
  repeated.push_back(Id::global(10));
  std::vector<Id> expected = repeated;
  std::sort(expected.begin(), expected.end());
  order_by_dense_id(repeated, [](Id id) { return id.value(); });
  EXPECT_EQ(repeated, expected);
}

}  // namespace
}  // namespace orvane::engine::pre_globals::workspace
