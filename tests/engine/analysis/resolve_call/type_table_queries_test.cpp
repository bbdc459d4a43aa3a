// The first table a type names, and whether a call still calls the function its field
// lookups were recorded against.
#include <gtest/gtest.h>

#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::resolve_call {
namespace {

// Checks two lookups: the first table index found inside a type, and whether a call's recorded
// field lookups belong to a given function. The first works on hand-made types with small made-up
// ids and needs no context. The second reads the field_lookup_deps entries that the test fills in
// itself.
ValueType table(std::uint64_t id) { return ValueType::table(TableIndex(id)); }

TEST(FirstTableOfType, UnionsAreSearchedDepthFirstInMemberOrder) {
  struct Case {
    const char* name;
    ValueType type;
    std::optional<TableIndex> expected;
  };
  // In the nested row number is passed over, then the inner union is entered, where a table
  // without an id does not end the search and table 3 is found. Table 4 comes later in the outer
  // union and is not reached.
  const std::vector<Case> cases = {
      {"table", table(5), TableIndex(5)},
      {"table without an id", ValueType::table(), std::nullopt},
      {"nested union first", ValueType::union_unchecked({ValueType::number(),
                                                         ValueType::union_unchecked({ValueType::table(), table(3)}),
                                                         table(4)}),
       TableIndex(3)},
      {"intersection is not searched", ValueType::intersection({table(1)}), std::nullopt},
      {"union of an intersection", ValueType::union_unchecked({ValueType::intersection({table(1)}), table(2)}),
       TableIndex(2)},
      {"other", ValueType::string(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(first_table_of_type(c.type), c.expected);
  }
}

TEST(FirstTableOfType, DeeplyNestedUnionsDoNotExhaustTheStack) {
  ValueType type = table(7);
  // Each round wraps the type once more, leaving table 7 under 20000 unions. A search using one
  // stack frame for each level could overflow here.
  for (int i = 0; i < 20000; ++i) type = ValueType::union_unchecked({ValueType::nil(), std::move(type)});
  EXPECT_EQ(first_table_of_type(type), TableIndex(7));
}

TEST(CallKeepsRecordedFunction, OnlyTheRecordedFunctionMatches) {
  testing::ContextBuilder cb;
  AnalysisContext& ctx = cb.ctx();
  const FunctionIndex recorded = cb.function();
  const FunctionIndex other = cb.function();
  const ExprId with_function = cb.constant(ValueType::nil());
  const ExprId without_function = cb.constant(ValueType::nil());
  const ExprId unrecorded = cb.constant(ValueType::nil());
  // The three calls differ in their entries: one with a function, one with only a table, and one
  // with no entry at all. The last two must answer false, so a missing function does not count as
  // a match.
  ctx.resolve_state.field_lookup_deps[with_function].function = recorded;
  ctx.resolve_state.field_lookup_deps[without_function].tables.push_back(TableIndex(0));
  EXPECT_TRUE(call_keeps_recorded_function(ctx, with_function, recorded));
  EXPECT_FALSE(call_keeps_recorded_function(ctx, with_function, other));
  EXPECT_FALSE(call_keeps_recorded_function(ctx, without_function, recorded));
  EXPECT_FALSE(call_keeps_recorded_function(ctx, unrecorded, recorded));
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve_call
