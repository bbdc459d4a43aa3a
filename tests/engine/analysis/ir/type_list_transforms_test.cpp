// Per-member steps over type lists: filters, optional returns, writer merges,
// retargets, pair checks, placeholders and harvest decisions.
#include <gtest/gtest.h>

#include <set>
#include <unordered_map>

#include "engine/analysis/ir/type_list_transforms.hpp"

namespace orvane::engine::analysis::ir {
namespace {

using core::TableShape;
using core::TableShapeField;

// Runs the steps that filter, merge and rewrite lists of types on hand-built values, without
// analysing any source. Where a step needs to resolve or compare something, the test passes a
// lambda with a fixed answer, often one that also records its calls, so that both the result and
// the questions asked can be checked. Two table types with different indexes serve as the known
// tables throughout. Most expectations compare whole lists, so order and dropped members count
// too.
const ValueType T1 = ValueType::table(TableIndex(1));
const ValueType T2 = ValueType::table(TableIndex(2));

// The value type is set after creation; passing `nullopt` gives a shape with fields only, which
// the filters treat differently from a map to `any`.
ValueType shape(std::vector<TableShapeField> fields, std::optional<ValueType> value) {
  TableShape s = TableShape::create(std::move(fields), {});
  s.value_type = std::move(value);
  return ValueType::table_shape(std::move(s));
}

TEST(DropUninformativeTables, ShapesAndIdlessTables) {
  const ValueType any_map = shape({}, ValueType::any());
  const ValueType any_in_union = shape({}, ValueType::union_of({ValueType::string(), ValueType::any()}));
  const ValueType with_field = shape({{"x", ValueType::number()}}, ValueType::any());
  const ValueType no_value = shape({}, std::nullopt);
  const ValueType string_map = shape({}, ValueType::string());
  // Dropped are the table without an index and the field-less maps whose value is `any`, alone or
  // inside a union. One known field, a missing value type, a definite value type or a table index
  // is enough to be kept.
  EXPECT_EQ(drop_uninformative_table_members({ValueType::table(), any_map, any_in_union, with_field, no_value,
                                              string_map, T1}),
            (std::vector<ValueType>{with_field, no_value, string_map, T1}));
  // Unions are rebuilt member-wise only by the type step.
  const ValueType u = ValueType::union_of({ValueType::string(), ValueType::table()});
  EXPECT_EQ(drop_uninformative_table_members({u}), std::vector<ValueType>{u});
  // The type step goes into the union, removes its bare table and leaves plain `string`; the map
  // to `any` disappears altogether.
  EXPECT_EQ(drop_uninformative_table_types({u, any_map}), std::vector<ValueType>{ValueType::string()});
}

TEST(DropExcludedTableTypes, OnlyWithASet) {
  const std::set<TableIndex> excluded{TableIndex(1)};
  // A table without an index cannot match the set, so it stays.
  EXPECT_EQ(drop_excluded_table_types({T1, T2, ValueType::table()}, &excluded),
            (std::vector<ValueType>{T2, ValueType::table()}));
  // A null set filters nothing. The set type is spelled out because it cannot be deduced from
  // `nullptr`.
  EXPECT_EQ(drop_excluded_table_types<std::set<TableIndex>>({T1}, nullptr), std::vector<ValueType>{T1});
}

TEST(MergeWriterFieldTypes, NilForFieldsNotEveryWriterGives) {
  // The number in each entry is how many of the 3 writers give the field. "a" has 2 of 3 and gains
  // nil, "b" has 3 of 3 and does not, and "c" has 1 of 3 but already holds nil, so its union is
  // unchanged.
  auto out = merge_writer_field_types({{"a", {ValueType::number()}, 2},
                                       {"b", {ValueType::number()}, 3},
                                       {"c", {ValueType::string(), ValueType::nil()}, 1}},
                                      3);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].second, ValueType::union_of({ValueType::number(), ValueType::nil()}));
  EXPECT_EQ(out[1].second, ValueType::number());
  EXPECT_EQ(out[2].second, ValueType::union_of({ValueType::string(), ValueType::nil()}));
  EXPECT_EQ(out[2].first, "c");
}

TEST(OptionalReturnTypes, Cases) {
  const ValueType string_or_nil = ValueType::union_of({ValueType::string(), ValueType::nil()});
  // A missing type becomes `any`, whatever the flag; without the flag `string` is left alone.
  EXPECT_EQ(optional_return_types({std::nullopt, ValueType::string()}, false),
            (std::vector<ValueType>{ValueType::any(), ValueType::string()}));
  // With the flag only the last `string` changes, to string or nil. The others already admit nil
  // and must not be wrapped again.
  EXPECT_EQ(optional_return_types({std::nullopt, string_or_nil, ValueType::nil(), ValueType::any(), ValueType::string()},
                                  true),
            (std::vector<ValueType>{ValueType::any(), string_or_nil, ValueType::nil(), ValueType::any(),
                                    string_or_nil}));
}

TEST(RetargetTableType, PlainAndIntersections) {
  const ValueType inter = ValueType::intersection({T1, ValueType::string()});
  const ValueType uni = ValueType::union_of({T1, ValueType::string()});
  // The plain step changes a table only when it is the list member itself, so the intersection
  // holding the same table is untouched.
  EXPECT_EQ(retarget_table_type({T1, ValueType::table(), inter}, TableIndex(1), TableIndex(2)),
            (std::vector<ValueType>{T2, ValueType::table(), inter}));
  // This step also rewrites inside intersections, but still leaves unions as they are.
  EXPECT_EQ(retarget_table_type_in_intersections({T1, inter, uni}, TableIndex(1), TableIndex(2)),
            (std::vector<ValueType>{T2, ValueType::intersection({T2, ValueType::string()}), uni}));
  EXPECT_EQ(replace_table_type({T1, T2}, TableIndex(2), ValueType::string()),
            (std::vector<ValueType>{T1, ValueType::string()}));
}

TEST(NamesUsedAsTypeVariables, LooksThroughSignaturesAndShapes) {
  core::FunctionShape fn;
  fn.returns.push_back(ValueType::type_variable("R"));
  const std::optional<ValueType> types[] = {ValueType::function_sig(fn), std::nullopt,
                                            shape({{"k", ValueType::secret(ValueType::type_variable("K"))}}, {})};
  // "R" is found in a function's return and "K" under a secret type in a shape's field. "T" occurs
  // nowhere and is left out; the missing type in the list is skipped.
  EXPECT_EQ(names_used_as_type_variables({"R", "T", "K"}, types), (std::vector<std::string>{"R", "K"}));
}

TEST(HarvestReturnSlotTypes, AnyWinsElseTheShapeStep) {
  std::vector<std::uint32_t> indexes;
  auto out = harvest_return_slot_types(
      {ValueType::union_of({ValueType::string(), ValueType::any()}), ValueType::number()}, 3,
      [](const ValueType& t) { return t; },
      [&](const ValueType&, ValueType harvested, std::uint32_t index) {
        // Records which slots reach the shape step. Slot 3 holds `any` inside its union and is
        // settled as `any` beforehand, so only the second slot, 3 + 1 = 4, is seen.
        indexes.push_back(index);
        return harvested;
      });
  EXPECT_EQ(out, (std::vector<ValueType>{ValueType::any(), ValueType::number()}));
  EXPECT_EQ(indexes, std::vector<std::uint32_t>{4});
}

TEST(DeferredParamTypes, NilWithoutSymbolAndGapsWhereNothingIsKnown) {
  using Map = std::unordered_map<std::string, ValueType>;
  auto out = deferred_param_types<Map, std::string>(
      {{"a", std::nullopt}, {"b", SymbolIndex(1)}, {"c", SymbolIndex(2)}, {"a", SymbolIndex(3)}},
      [](SymbolIndex s) -> std::optional<ValueType> {
        // A symbol whose type is unknown leaves no entry at all, so "c" is absent from the map.
        if (s == SymbolIndex(2)) return std::nullopt;
        return ValueType::number();
      },
      [](const ValueType& t) { return t; },
      [](std::vector<ValueType> list) -> std::optional<ValueType> { return ValueType::union_of(std::move(list)); });
  // A later pair replaces the earlier one of the same key.
  EXPECT_EQ(out, (Map{{"a", ValueType::number()}, {"b", ValueType::number()}}));
}

TEST(FillPlaceholderReturns, OnlyAnyAndNil) {
  auto out = fill_placeholder_returns({ValueType::any(), ValueType::string(), ValueType::nil()},
                                      [] { return std::optional<ValueType>(ValueType::number()); });
  EXPECT_EQ(out, (std::vector<ValueType>{ValueType::number(), ValueType::string(), ValueType::number()}));
  // When the callback has nothing to offer, the placeholder stays instead of being removed.
  auto kept = fill_placeholder_returns({ValueType::any()}, [] { return std::optional<ValueType>(); });
  EXPECT_EQ(kept, std::vector<ValueType>{ValueType::any()});
}

TEST(ExpressionSteps, StopAtTheFirstDecisiveMember) {
  int calls = 0;
  const ExprId ids[] = {ExprId(0), ExprId(1), ExprId(2)};
  EXPECT_TRUE(any_expr_unresolved(ids, [&](ExprId e) -> std::optional<ValueType> {
    ++calls;
    if (e == ExprId(1)) return std::nullopt;
    return ValueType::any();
  }));
  // The second expression is unresolved and decides the answer, so the third is never asked about.
  EXPECT_EQ(calls, 2);

  auto pairs = resolve_expr_pairs({{ExprId(0), ExprId(1)}}, [](ExprId e) -> std::optional<ValueType> {
    if (e == ExprId(0)) return ValueType::string();
    return std::nullopt;
  });
  ASSERT_EQ(pairs.size(), 1u);
  // An unresolved side stays empty in its pair; the pair itself is not dropped.
  EXPECT_EQ(pairs[0], TypePair(ValueType::string(), std::nullopt));

  auto never = [](const ValueType&, const ValueType&, std::uint32_t) { return false; };
  // An empty list does not count as compatible.
  EXPECT_FALSE(field_entries_compatible({}, 0, never));
  EXPECT_FALSE(field_entries_compatible({{std::nullopt, std::nullopt}, {ValueType::string(), ValueType::string()}}, 0,
                                        never));
  // The callback always says false, yet a pair with only one known side gives true.
  EXPECT_TRUE(field_entries_compatible({{ValueType::string(), std::nullopt}}, 0, never));
  std::uint32_t seen_depth = 0;
  EXPECT_FALSE(field_entries_compatible({{ValueType::string(), ValueType::number()}}, 3,
                                        [&](const ValueType&, const ValueType&, std::uint32_t depth) {
                                          seen_depth = depth;
                                          return true;
                                        }));
  // The callback is given the depth one level further down, 3 + 1 = 4. Starting from 0 also proves
  // that it was called.
  EXPECT_EQ(seen_depth, 4u);
}

TEST(MembersAssignableTo, OrTheCallersTest) {
  // The literal is kept though the lambda rejects it, because it already fits `string`. The table
  // is kept only through the lambda, and `number` fails both tests.
  auto out = members_assignable_to({ValueType::string_literal("a"), ValueType::number(), T1}, ValueType::string(),
                                   [](const ValueType& m, const ValueType&) { return m == T1; });
  EXPECT_EQ(out, (std::vector<ValueType>{ValueType::string_literal("a"), T1}));
}

TEST(SubstituteFieldTypes, OnlyDeclaredTypes) {
  FieldInfo typed;
  typed.ty = ValueType::type_variable("T");
  typed.value_expr = ExprId(4);
  FieldInfo untyped;
  // The lambda would turn any type into `number`, so the empty type of "b" shows that undeclared
  // fields are not passed through it. The value expression of "a" is carried over.
  auto out = substitute_field_types({{"a", typed}, {"b", untyped}}, [](const ValueType&) { return ValueType::number(); });
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out.find("a")->ty, ValueType::number());
  EXPECT_EQ(out.find("a")->value_expr, ExprId(4));
  EXPECT_EQ(out.find("b")->ty, std::nullopt);
}

TEST(UnionOfEntryTypes, OnePerList) {
  // An empty list still yields a result, the union of nothing, so results line up with the input
  // lists by position.
  auto out = union_of_entry_types({{{"a", ValueType::string()}, {"b", ValueType::number()}}, {}});
  EXPECT_EQ(out, (std::vector<ValueType>{ValueType::union_of({ValueType::string(), ValueType::number()}),
                                         ValueType::union_of({})}));
}

}  // namespace
}  // namespace orvane::engine::analysis::ir
