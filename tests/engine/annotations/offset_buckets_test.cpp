// The coarse offset index: every entry of an offset lies in the range it gives.
#include "engine/annotations/offset_buckets.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace orvane::engine::annotations {
namespace {

using Entries = std::vector<std::pair<syntax::TextSize, int>>;

// Gives each offset the payload 0, since the index tests look only at offsets and positions. Order
// and repeats are kept as passed, and the callers here list their offsets in ascending order.
Entries at(std::vector<syntax::TextSize> offsets) {
  Entries out;
  for (syntax::TextSize o : offsets) out.emplace_back(o, 0);
  return out;
}

TEST(OffsetBuckets, EveryOffsetsEntriesLieInItsRange) {
  struct Case {
    const char* what;
    Entries entries;
  };
  const Case cases[] = {
      {"one entry at the start", at({0})},
      {"one entry far in", at({100000})},
      {"repeated offsets", at({3, 3, 3, 8, 8, 40})},
      {"dense run", at({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
      {"sparse with wide gaps", at({5, 6, 70000, 70001, 1u << 20, (1u << 20) + 64})},
      {"clustered at both ends", at({0, 2, 4, 999990, 999995, 999999})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OffsetBuckets index;
    index.build(c.entries);
    const syntax::TextSize last = c.entries.back().first;
    // Besides the stored offsets, ask at the start, just past the last entry, far past it and at
    // the largest 32-bit value. Such offsets may match nothing, yet their range must still stay
    // within the list.
    std::vector<syntax::TextSize> asked = {0, 1, last, last + 1, last + 4096, 0xFFFFFFFFu};
    for (const auto& e : c.entries) {
      asked.push_back(e.first);
      // Offset 0 has no predecessor, so it is skipped. For the others the offset just before is
      // asked too, such as 69999 before 70000, which falls in a gap.
      if (e.first > 0) asked.push_back(e.first - 1);
    }
    for (syntax::TextSize offset : asked) {
      const auto [first, end] = index.range(offset, c.entries.size());
      ASSERT_LE(first, end);
      ASSERT_LE(end, c.entries.size());
      // The range is half-open and may be wider than the matches, but no match may lie outside it.
      // With offsets 3, 3, 3, 8, 8, 40, asking for 3 needs first to be 0 and end to be at least 3.
      for (std::size_t i = 0; i < c.entries.size(); ++i) {
        if (c.entries[i].first != offset) continue;
        EXPECT_GE(i, first) << "offset " << offset;
        EXPECT_LT(i, end) << "offset " << offset;
      }
    }
  }
}

TEST(OffsetBuckets, AnIndexNeverBuiltOrBuiltOverAnotherListCoversTheWholeList) {
  const OffsetBuckets unbuilt;
  EXPECT_EQ(unbuilt.range(7, 5), (std::pair<std::size_t, std::size_t>{0, 5}));

  OffsetBuckets empty;
  empty.build(Entries{});
  EXPECT_EQ(empty.range(7, 0), (std::pair<std::size_t, std::size_t>{0, 0}));

  // The list grew after the index was built: the index no longer answers for it.
  Entries entries = at({10, 20, 30});
  // Built over three entries but asked with a size of four, the index must fall back to the whole
  // list, or the new entry at position 3 could be missed.
  OffsetBuckets index;
  index.build(entries);
  entries.emplace_back(40, 0);
  EXPECT_EQ(index.range(40, entries.size()), (std::pair<std::size_t, std::size_t>{0, 4}));
}

}  // namespace
}  // namespace orvane::engine::annotations
