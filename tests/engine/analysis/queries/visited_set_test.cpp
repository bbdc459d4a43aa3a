// The display walk's visited set against the hash set it stands for, across the point
// where its ids move out of the inline room.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "engine/analysis/visited_set.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using model::ExprId;
using model::IdSet;

IdSet<ExprId> members(const VisitedSet& set) {
  IdSet<ExprId> out;
  set.for_each([&](ExprId id) { out.insert(id); });
  return out;
}

// Random inserts, erases and lookups over ids of a small range (so that repeats and
// erases of absent ids are common), with global ids among them.
TEST(VisitedSet, AnswersAsTheHashSetThroughInsertsErasesAndTheSpill) {
  for (const std::uint64_t range : {4u, 12u, 40u}) {
    std::mt19937 random(static_cast<std::uint32_t>(range));
    VisitedSet set;
    IdSet<ExprId> reference;
    for (int step = 0; step < 2000; ++step) {
      const std::uint64_t n = random() % range;
      const ExprId id = n % 5 == 0 ? ExprId::global(n) : ExprId(n);
      switch (random() % 3) {
        case 0:
          ASSERT_EQ(set.insert(id), reference.insert(id).second) << "range " << range << " step " << step;
          break;
        case 1:
          set.erase(id);
          reference.erase(id);
          break;
        default:
          ASSERT_EQ(set.contains(id), reference.contains(id)) << "range " << range << " step " << step;
      }
      ASSERT_EQ(set.size(), reference.size());
      ASSERT_EQ(set.empty(), reference.empty());
    }
    EXPECT_EQ(members(set), reference);
    // A copy answers the same and stays apart.
    VisitedSet copy = set;
    EXPECT_EQ(members(copy), reference);
    copy.insert(ExprId(range + 1));
    EXPECT_FALSE(set.contains(ExprId(range + 1)));
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
