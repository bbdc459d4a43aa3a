// Bare tables, and the subtype oracle handed to type meets.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/type_relation.hpp"

namespace orvane::engine::analysis::resolve_call {
namespace {

using V = ValueType;

// Apart from the untouched table, each false row makes a single change, so its result can be
// pinned on that one property.
TEST(BareTables, SixPropertiesDecide) {
  struct Case {
    const char* name;
    std::function<void(TableInfo&)> change;
    bool bare;
  };
  const std::vector<Case> cases = {
      {"empty constructor", [](TableInfo&) {}, true},
      {"index table from setmetatable", [](TableInfo& t) { t.base = TableIndex(1); }, false},
      {"metatable alone", [](TableInfo& t) { t.extends = TableIndex(1); }, true},
      {"generic names, items, enum kind and builder are not looked at",
       [](TableInfo& t) {
         // All four are set at once, so a true result clears them together: if one of them
         // counted, the table would not be bare. The index values are arbitrary, as is_bare gets
         // no context to look them up in.
         t.generic_params = {"T"};
         t.items = {ExprId(0)};
         t.kind = model::TABLE_STRING_ENUM;
         t.builder = 1;
       },
       true},
      {"class with no fields", [](TableInfo& t) { t.name = "Frame"; }, false},
      {"a field", [](TableInfo& t) { t.fields.try_emplace("x", FieldInfo{}); }, false},
      {"value type", [](TableInfo& t) { t.value_type = V::number(); }, false},
      {"key type", [](TableInfo& t) { t.key_type = V::string(); }, false},
      {"a parent", [](TableInfo& t) { t.parents = {TableIndex(2)}; }, false},
      {"call function", [](TableInfo& t) { t.call_signature = FunctionIndex(0); }, false},
  };
  for (const Case& c : cases) {
    // A fresh table per case keeps one row's change from leaking into the next.
    TableInfo t;
    c.change(t);
    EXPECT_EQ(t.is_bare(), c.bare) << c.name;
  }
}

TEST(SubtypeOracle, AnswersAsTheContextAndChangesNothing) {
  testing::ContextBuilder b;
  TableInfo base;
  base.name = "Base";
  // The parent goes in first because its index is stored in the derived class below.
  const TableIndex parent = b.table(base);
  TableInfo derived;
  derived.name = "Derived";
  derived.parents = {parent};
  const TableIndex child = b.table(derived);
  // With no parents, this class is the one the meet at the end must drop: Derived or Other against
  // Base leaves Derived.
  TableInfo other_info;
  other_info.name = "Other";
  const TableIndex other = b.table(other_info);

  const std::vector<std::pair<V, V>> pairs = {
      {V::table(child), V::table(parent)}, {V::table(parent), V::table(child)},
      {V::table(other), V::table(parent)}, {V::number(), V::union_of({V::number(), V::nil()})},
      {V::string(), V::number()},
  };
  const TypeAcceptance oracle = subtype_predicate(b.ctx());
  // Counted after the oracle is made, so the later check covers tables added by the queries.
  const std::size_t tables = b.ctx().tables.size();
  for (const auto& [value, expected] : pairs) {
    EXPECT_EQ(oracle(value, expected), is_subtype(b.ctx(), b.ctx().expr_type_memo, value, expected))
        << to_debug_string(value) << " as " << to_debug_string(expected);
  }
  // Agreement with is_subtype would also hold if both were wrong alike, so these two lines fix the
  // answers themselves.
  EXPECT_TRUE(oracle(V::table(child), V::table(parent)));
  EXPECT_FALSE(oracle(V::table(other), V::table(parent)));
  EXPECT_EQ(b.ctx().tables.size(), tables);
  // The oracle narrows a meet to what the context accepts.
  EXPECT_EQ(meet_types(V::union_of({V::table(child), V::table(other)}), V::table(parent), oracle), V::table(child));
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve_call
