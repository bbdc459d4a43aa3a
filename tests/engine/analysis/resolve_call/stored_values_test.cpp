// Values stored into table arguments: which arguments a storing call puts into the
// table at a position, when that answer is memoised, and the per-table walk that prunes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/resolve/short_types.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using resolve_call::stored_value_arguments;
using resolve_call::table_stored_values;

using short_types::T;

// The defaults describe the plain function that does store its value. The test table fills this
// struct by position, so reordering the fields would silently change the meaning of its cases.
struct Shape {
  bool self_param = false;
  bool colon_call = false;
  std::optional<ValueType> key_type = std::nullopt;
  bool map = false;
  std::string element = "T";
  bool generic = true;
  bool overloads = false;
};

// `insert(list: T[], value: T)` (after a "self" when asked), called with (list, x).
struct Storing {
  ContextBuilder b;
  FunctionIndex function;
  ExprId list;
  ExprId x;
  ExprId call;
  SymbolIndex x_symbol;

  explicit Storing(const Shape& s, bool x_typed = true) {
    TableInfo array;
    array.key_type = s.key_type;
    array.is_map_type = s.map;
    // The element type is a variable matched by name against the function's generics. With element
    // "U" and the generic "T" they do not meet, and the call stores nothing.
    array.value_type = ValueType::type_variable(s.element);
    const TableIndex array_table = b.table(std::move(array));
    Function f;
    // Parameters are locals whose version 0 holds the declared type; self is left without one.
    auto param = [&](const std::string& name, std::optional<ValueType> t) {
      const SymbolIndex p = b.local(name, b.root());
      if (t) b.resolve(p, 0, *t);
      f.args.push_back(p);
    };
    if (s.self_param) param("self", std::nullopt);
    param("list", ValueType::table(array_table));
    param("value", T);
    f.stores_into = 1;
    if (s.generic) f.generics.push_back({"T", std::nullopt});
    // A return-only overload is enough to make the function count as overloaded, which changes
    // when the answer is memoised.
    if (s.overloads) {
      core::ResolvedOverload never;
      never.is_return_only = true;
      f.overloads.push_back(never);
    }
    function = b.function(std::move(f));
    list = b.constant(ValueType::table(b.table()));
    // x is read through a symbol instead of being a constant, so a test can leave it untyped at
    // first and resolve the symbol later.
    x_symbol = b.local("x", b.root());
    if (x_typed) b.resolve(x_symbol, 0, ValueType::number());
    x = b.ref(x_symbol, 0);
    Expr::Call c;
    c.callee = b.constant(ValueType::function(function));
    c.args = ArgumentBlock(std::vector<ExprId>{list, x});
    c.method_call = s.colon_call;
    call = b.expr(std::move(c));
  }
};

TEST(StoredValueArguments, ListsTheValuesStoredAtTheTargetPosition) {
  struct Case {
    std::string name;
    Shape shape;
    std::vector<bool> stores;  // per position: x listed
  };
  // The arguments are (list, x) in each case. A colon call leaves self out of them, so argument 0
  // is still the list parameter. With a dot call the list takes the place of self, and neither
  // position stores x. Position 1 is x itself and never a target.
  const std::vector<Case> cases = {
      {"plain function", {}, {true, false}},
      {"method called with a colon counts after self", {true, true}, {true, false}},
      {"method called with a dot: the receiver is argument 0", {true, false}, {false, false}},
      {"number keys of an array", {false, false, ValueType::number()}, {true, false}},
      {"number keys of a map are no array", {false, false, ValueType::number(), true}, {false, false}},
      {"string keys are no array", {false, false, ValueType::string()}, {false, false}},
      {"element type is not one of the generics", {false, false, std::nullopt, false, "U"}, {false, false}},
      {"no generics at all", {false, false, std::nullopt, false, "T", false}, {false, false}},
  };
  for (const Case& c : cases) {
    Storing s(c.shape);
    for (std::uint64_t position = 0; position < 2; ++position) {
      const std::vector<ExprId> want = c.stores[position] ? std::vector<ExprId>{s.x} : std::vector<ExprId>{};
      EXPECT_EQ(stored_value_arguments(s.b.ctx(), s.call, position), want) << c.name << " @" << position;
    }
  }
}

TEST(StoredValueArguments, NonCallsAndNonFunctionCalleesStoreNothing) {
  ContextBuilder b;
  const ExprId constant = b.constant(ValueType::number());
  EXPECT_TRUE(stored_value_arguments(b.ctx(), constant, 0).empty());
  Expr::Call c;
  c.callee = b.constant(ValueType::number());
  c.args = ArgumentBlock(std::vector<ExprId>{constant});
  const ExprId call = b.expr(std::move(c));
  EXPECT_TRUE(stored_value_arguments(b.ctx(), call, 0).empty());
  // A callee known not to be a function gives an empty answer without leaving a memo entry.
  EXPECT_FALSE(b.ctx().calls.stored_value_arguments_memo.contains({call, 0}));
}

TEST(StoredValueArguments, WithOverloadsTheAnswerIsMemoisedOnceEveryArgumentIsTyped) {
  Storing s({.overloads = true}, /*x_typed=*/false);
  auto& memo = s.b.ctx().calls.stored_value_arguments_memo;
  EXPECT_EQ(stored_value_arguments(s.b.ctx(), s.call, 0), std::vector<ExprId>{s.x});
  // The answer is already right, but with overloads present it is not kept while an argument has
  // no type, since that type may still matter.
  EXPECT_FALSE(memo.contains({s.call, 0}));
  s.b.resolve(s.x_symbol, 0, ValueType::number());
  EXPECT_EQ(stored_value_arguments(s.b.ctx(), s.call, 0), std::vector<ExprId>{s.x});
  ASSERT_TRUE(memo.contains({s.call, 0}));
  // The memo answers from now on.
  memo[{s.call, 0}] = {s.list};
  // The entry was replaced with a wrong value on purpose; getting s.list back shows that the
  // function is not analysed again.
  EXPECT_EQ(stored_value_arguments(s.b.ctx(), s.call, 0), std::vector<ExprId>{s.list});

  Storing plain({}, /*x_typed=*/false);
  // Without overloads the type of x plays no part, so the first answer is memoised although x is
  // still untyped.
  stored_value_arguments(plain.b.ctx(), plain.call, 0);
  EXPECT_TRUE(plain.b.ctx().calls.stored_value_arguments_memo.contains({plain.call, 0}));
}

TEST(TableStoredValues, ListsDistinctValuesAndDropsSettledEmptyPairs) {
  Storing s({});
  auto& calls = s.b.ctx().resolve_state.stores_into_calls;
  const TableIndex target(0);
  // Position 0 appears twice and stores x; position 1 is settled and stores nothing. The walk
  // drops only the latter. Duplicate pairs stay in the list, and x is still returned just once.
  calls[target] = {{s.call, 0}, {s.call, 1}, {s.call, 0}};
  // The second round runs on the pruned list and must give the same result, so pruning loses no
  // value.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(table_stored_values(s.b.ctx(), target), std::vector<ExprId>{s.x}) << round;
    EXPECT_EQ(calls.at(target), (std::vector<CallArgPosition>{{s.call, 0}, {s.call, 0}})) << round;
  }
  const TableIndex other(1);
  calls[other] = {{s.call, 1}};
  EXPECT_TRUE(table_stored_values(s.b.ctx(), other).empty());
  // When the last pair of a table is dropped, its entry goes too, and asking again for the absent
  // table gives an empty list.
  EXPECT_FALSE(calls.contains(other));
  EXPECT_TRUE(table_stored_values(s.b.ctx(), other).empty());
}

TEST(TableStoredValues, KeepsPairsWhoseCallIsNotSettled) {
  ContextBuilder b;
  const SymbolIndex callee = b.local("f", b.root());
  Expr::Call c;
  c.callee = b.ref(callee, 0);  // no type yet
  const ExprId call = b.expr(std::move(c));
  auto& calls = b.ctx().resolve_state.stores_into_calls;
  calls[TableIndex(0)] = {{call, 0}};
  EXPECT_TRUE(table_stored_values(b.ctx(), TableIndex(0)).empty());
  // The callee has no type, so an empty answer is not final. Dropping the pair now would lose the
  // stored value once the callee becomes known.
  EXPECT_EQ(calls.at(TableIndex(0)).size(), 1u);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
