// Merge source lists: a first source and a slice of a shared list read as one sequence,
// equal to the same sequence held alone, and alive as long as any merge holds the list.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "engine/analysis/model/merge_sources.hpp"

namespace orvane::engine::analysis::model {
namespace {

using core::ExprId;

std::vector<ExprId> ids(std::initializer_list<std::uint64_t> values) {
  std::vector<ExprId> out;
  for (const std::uint64_t v : values) out.emplace_back(v);
  return out;
}

// Every way of reading the list gives the same sequence.
std::vector<ExprId> read_all(const MergeSources& list) {
  std::vector<ExprId> by_iterator(list.begin(), list.end());
  std::vector<ExprId> by_index;
  for (std::size_t i = 0; i < list.size(); ++i) by_index.push_back(list[i]);
  EXPECT_EQ(by_iterator, by_index);
  EXPECT_EQ(by_iterator, list.to_vector());
  EXPECT_EQ(list.empty(), by_iterator.empty());
  if (!list.empty()) EXPECT_EQ(list.front(), by_iterator.front());
  return by_iterator;
}

TEST(MergeSources, SlicesReadAsTheirSequence) {
  const std::vector<ExprId> all = ids({10, 11, 12, 13, 14});
  const MergeSources::Shared shared(all);
  struct Case {
    const char* name;
    MergeSources list;
    std::vector<ExprId> expected;
  };
  const std::vector<Case> cases = {
      {"whole list", MergeSources(shared, 0, 5), all},
      {"inner slice", MergeSources(shared, 1, 3), ids({11, 12, 13})},
      {"first then slice", MergeSources(ExprId(7), shared, 2, 3), ids({7, 12, 13, 14})},
      {"first then empty slice", MergeSources(ExprId(7), shared, 5, 0), ids({7})},
      {"empty slice", MergeSources(shared, 3, 0), {}},
      {"own list", MergeSources(ids({3, 1, 2})), ids({3, 1, 2})},
      {"braced", MergeSources{ExprId(4), ExprId(4)}, ids({4, 4})},
      {"default", MergeSources(), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_all(c.list), c.expected) << c.name;
    EXPECT_EQ(c.list, MergeSources(c.expected)) << c.name;
    EXPECT_EQ(c.list.size(), c.expected.size()) << c.name;
  }
  // Same length, other order or other first source: not equal.
  EXPECT_NE(MergeSources(ExprId(10), shared, 2, 1), MergeSources(ids({12, 10})));
  EXPECT_NE(MergeSources(ExprId(9), shared, 0, 2), MergeSources(ExprId(8), shared, 0, 2));
}

TEST(MergeSources, CopiesKeepTheSharedListAfterItsMakerIsGone) {
  std::optional<MergeSources::Shared> shared(std::in_place, ids({1, 2, 3, 4}));
  MergeSources a(ExprId(9), *shared, 1, 3);
  MergeSources b(*shared, 0, 2);
  shared.reset();
  MergeSources c = a;
  MergeSources d = std::move(b);
  EXPECT_TRUE(b.empty());
  { const MergeSources gone = a; }
  a = MergeSources{ExprId(5)};
  EXPECT_EQ(read_all(a), ids({5}));
  EXPECT_EQ(read_all(c), ids({9, 2, 3, 4}));
  EXPECT_EQ(read_all(d), ids({1, 2}));
  c = d;
  EXPECT_EQ(read_all(c), ids({1, 2}));
}

// An iterator copies what it walks from, so the list object may move while it is read (as
// an expression list growing under a reader does).
TEST(MergeSources, IteratorsOutliveAMovedList) {
  const MergeSources::Shared shared(ids({1, 2}));
  std::optional<MergeSources> list(std::in_place, ExprId(8), shared, 0, 2);
  const MergeSources kept = *list;
  const MergeSources::const_iterator begin = list->begin();
  const MergeSources::const_iterator end = list->end();
  MergeSources moved = std::move(*list);
  list.reset();
  EXPECT_EQ(std::vector<ExprId>(begin, end), ids({8, 1, 2}));
  EXPECT_EQ(moved, kept);
}

}  // namespace
}  // namespace orvane::engine::analysis::model
