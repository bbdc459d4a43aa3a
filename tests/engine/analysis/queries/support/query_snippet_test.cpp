// The query fixture: markers removed and placed, and both stores analyse a snippet.
#include "engine/analysis/queries/support/query_snippet.hpp"

#include <gtest/gtest.h>

namespace orvane::engine::analysis::testing {
namespace {

TEST(QuerySnippet, PlacesMarkersAndAnalysesAgainstBothStores) {
  const QuerySnippet empty = analyze_snippet("local f = CreateFrame(<|>'Frame')<|>\n");
  EXPECT_EQ(empty.tree->source(), "local f = CreateFrame('Frame')\n");
  ASSERT_EQ(empty.marks.size(), 2u);
  EXPECT_EQ(empty.offset, 22u);
  EXPECT_EQ(empty.marks[1], 30u);

  const StoreRef store = annotation_store();
  ASSERT_TRUE(store);
  EXPECT_GT(store->stub_functions_end, 0u);
  const QuerySnippet shared = analyze_snippet("local f = CreateFrame('Frame')\n", store);
  EXPECT_FALSE(shared.file.incomplete_reason);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
