// The per-pass memo of collected typed fields: each table's own answer, and only for the
// analysis and the resolved types it was opened over.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/table_fixtures.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "engine/analysis/typed_fields_memo.hpp"

namespace orvane::engine::analysis {
namespace {

using core::ValueType;
using testing::ContextBuilder;
using testing::field_of;
using testing::table_of;

// Base { a, b: number }, Mid : Base { b: string }, Leaf : Mid { c = <untyped local> }, whose
// value is a boolean in the analysis's own resolved types.
struct Classes {
  ContextBuilder b;
  ExprId n = b.constant(ValueType::number());
  ExprId s = b.constant(ValueType::string());
  ExprId untyped = b.ref(b.local("u", b.root()), 0);
  TableIndex base = b.table(table_of({"Base", {{"a", field_of(n)}, {"b", field_of(n)}}}));
  TableIndex mid = b.table(table_of({"Mid", {{"b", field_of(s)}}, {base}}));
  TableIndex leaf = b.table(table_of({"Leaf", {{"c", field_of(untyped)}}, {mid}}));
  Classes() {
    b.ctx().expr_type_memo.resize(untyped.value() + 1);
    b.ctx().expr_type_memo[untyped.value()] = ValueType::boolean();
  }
  std::vector<TypedField> fields(TableIndex table, ResolvedTypes resolved) const {
    return collect_table_fields(b.ctx(), resolved, table);
  }
  std::vector<TypedField> own(TableIndex table) const { return fields(table, b.ctx().expr_type_memo); }
};

TEST(TypedFieldsMemo, EachTableKeepsItsOwnAnswer) {
  const Classes k;
  const std::vector<TypedField> leaf = {{"a", ValueType::number(), false},
                                        {"b", ValueType::string(), false},
                                        {"c", ValueType::boolean(), false}};
  const std::vector<TypedField> mid = {{"a", ValueType::number(), false}, {"b", ValueType::string(), false}};
  const TypedFieldsMemoScope scope(k.b.ctx());
  // Asked twice each, interleaved: the second answers come from the memo.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(k.own(k.leaf), leaf) << round;
    EXPECT_EQ(k.own(k.mid), mid) << round;
  }
}

TEST(TypedFieldsMemo, OtherResolvedTypesAndOtherAnalysesCollectAfresh) {
  const Classes k;
  const TypedFieldsMemoScope scope(k.b.ctx());
  ASSERT_EQ(k.own(k.leaf).size(), 3u);
  ASSERT_EQ(k.own(k.base).size(), 2u);
  // Without the resolved boolean the untyped field drops out.
  EXPECT_EQ(k.fields(k.leaf, {}).size(), 2u);
  std::vector<std::optional<ValueType>> resolved(k.untyped.value() + 1);
  resolved[k.untyped.value()] = ValueType::string();
  EXPECT_EQ(k.fields(k.leaf, resolved).back(), (TypedField{"c", ValueType::string(), false}));
  EXPECT_EQ(k.own(k.leaf).back(), (TypedField{"c", ValueType::boolean(), false}));

  // The same ids in another analysis, whose field "a" is retyped.
  ContextBuilder changed;
  const ExprId text = changed.constant(ValueType::string());
  const TableIndex only = changed.table(table_of({"Base", {{"a", field_of(text)}}}));
  ASSERT_EQ(only, k.base);
  EXPECT_EQ(collect_table_fields(changed.ctx(), changed.ctx().expr_type_memo, only),
            (std::vector<TypedField>{{"a", ValueType::string(), false}}));
  {
    // An inner scope over the other analysis answers for it alone.
    const TypedFieldsMemoScope inner(changed.ctx());
    EXPECT_EQ(collect_table_fields(changed.ctx(), changed.ctx().expr_type_memo, only).size(), 1u);
    EXPECT_EQ(k.own(k.base).size(), 2u);
  }
  EXPECT_EQ(k.own(k.base).size(), 2u);
}

TEST(TypedFieldsMemo, InPlaceReadsShareTheKeptList) {
  const Classes k;
  const ResolvedTypes own_types = k.b.ctx().expr_type_memo;
  std::vector<TypedField> spare;
  // Without a scope the caller's list holds the answer.
  EXPECT_EQ(&table_fields_in(k.b.ctx(), own_types, k.leaf, spare), &spare);
  EXPECT_EQ(spare.size(), 3u);

  const TypedFieldsMemoScope scope(k.b.ctx());
  std::vector<TypedField> first_own;
  const std::vector<TypedField>& first = table_fields_in(k.b.ctx(), own_types, k.leaf, first_own);
  // The kept list answers every later read, however many other tables are kept meanwhile.
  for (const TableIndex other : {k.base, k.mid}) {
    std::vector<TypedField> unused;
    table_fields_in(k.b.ctx(), own_types, other, unused);
  }
  std::vector<TypedField> second_own;
  EXPECT_EQ(&table_fields_in(k.b.ctx(), own_types, k.leaf, second_own), &first);
  EXPECT_TRUE(second_own.empty());
  EXPECT_EQ(first, spare);
  EXPECT_EQ(k.own(k.leaf), spare);
}

}  // namespace
}  // namespace orvane::engine::analysis
