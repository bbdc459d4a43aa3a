// The display walk over hand-built expression graphs: every variant, the stored-type
// shortcut and the depth limit, the visited set, cycles and long chains through the store.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/field_display.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/table_fixtures.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using namespace core::test;
using core::ValueType;
using testing::ContextBuilder;
using testing::field_with_type;
using testing::TestStoreBuilder;
using Shown = std::optional<ValueType>;


// A return slot of `function` at `index` whose first version is typed `type`, defined by `source`.
SymbolIndex return_slot(AnalysisContext& ctx, FunctionIndex function, std::uint64_t index, Shown type,
                        std::optional<ExprId> source = std::nullopt) {
  Symbol symbol;
  // The slot's result index lives in its name, which is what lets a lookup for result 1 pass over
  // slots made for result 0.
  symbol.name = model::SymbolName::function_ret(function, index);
  SymbolVersion version;
  version.resolved = std::move(type);
  // A call expression as the source marks the type as a call result. The tests rely on this mark
  // to have an `any` give way to a known type.
  version.source = source;
  symbol.versions.push_back(std::move(version));
  // The index must be taken before the push: the old size is the position the new symbol will get.
  const SymbolIndex id(ctx.symbols.size());
  ctx.symbols.push_back(std::move(symbol));
  return id;
}

TableInfo with_field(std::string name, FieldInfo field) {
  TableInfo table;
  table.fields.insert_or_assign(std::move(name), std::move(field));
  return table;
}

struct DisplayCase {
  std::string name;
  ExprId expr;
  Shown expected;
};

void expect_cases(const AnalysisData& data, ResolvedTypeView view, const std::vector<DisplayCase>& cases) {
  for (const DisplayCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own set. The cases share operands such as `num`, and an expression of
    // the file shows once per set, so a shared set would leave later cases with nothing.
    VisitedSet visited;
    EXPECT_EQ(D(display_type_of_expr(data, view, c.expr, visited, 0)), D(c.expected));
  }
}

TEST(DisplayTypeOfExpr, OperatorsAndViews) {
  ContextBuilder b;
  // Stands for an operand that shows no type, so the cases can leave one side of an operator or a
  // guard untyped.
  const ExprId unknown = b.expr(Expr::Unknown{});
  const ExprId num = b.constant(Num());
  const ExprId str = b.constant(Str());
  const ExprId num_or_str = b.constant(Join({Num(), Str()}));
  const ExprId plain_table = b.constant(ValueType::table());
  const ExprId secret_num = b.constant(ValueType::secret(Num()));
  const ExprId num_or_nil = b.constant(Join({Num(), Nil()}));
  const ExprId nil = b.constant(Nil());
  const ExprId false_or_str = b.constant(Join({ValueType::boolean_literal(false), Str()}));
  auto binary = [&](OperatorCode op, ExprId l, ExprId r) { return b.expr(Expr::Binary{op, l, r}); };
  auto unary = [&](OperatorCode op, ExprId e) { return b.expr(Expr::Unary{op, e}); };
  const SymbolIndex x = b.local("x", b.root());
  b.resolve(x, 0, Num());
  // Left unresolved on purpose: its version exists but has no type, unlike version 0 of `x`.
  const SymbolIndex untyped = b.local("u", b.root());

  // Comparisons show boolean even when neither side is typed, while concat and arithmetic with one
  // typed side need that side to fit: number|string before `..` gives string, a table gives
  // nothing. A merge skips untyped members, so number, untyped and string show number|string. As
  // the guard of a class narrow a merge is read more strictly: one untyped member may be nil, so
  // number|nil keeps its nil. Minus takes the secret wrapper off a number.
  const std::vector<DisplayCase> cases = {
      {"constant", num, Num()},
      {"symbol version", b.ref(x, 0), Num()},
      {"symbol version without type", b.ref(untyped, 0), std::nullopt},
      {"same-as", b.expr(Expr::SameAs{num}), Num()},
      {"both sides typed", binary(OperatorCode::Add, num, num), Num()},
      {"concat, left alone typed, scalar", binary(OperatorCode::Concat, num_or_str, unknown), Str()},
      {"concat, left alone typed, plain table", binary(OperatorCode::Concat, plain_table, unknown), std::nullopt},
      {"arithmetic, right alone typed, numeric", binary(OperatorCode::Mul, unknown, num), Num()},
      {"arithmetic, right alone typed, string", binary(OperatorCode::Mul, unknown, str), std::nullopt},
      {"comparison, one side typed", binary(OperatorCode::Less, num, unknown), ValueType::boolean()},
      {"equality, neither typed", binary(OperatorCode::Equal, unknown, unknown), ValueType::boolean()},
      {"and, neither typed", binary(OperatorCode::And, unknown, unknown), std::nullopt},
      {"or, one side typed", binary(OperatorCode::Or, num, unknown), std::nullopt},
      {"length", unary(OperatorCode::Len, str), Num()},
      {"length of nothing", unary(OperatorCode::Len, unknown), std::nullopt},
      {"not", unary(OperatorCode::Not, str), ValueType::boolean()},
      {"minus on a secret number", unary(OperatorCode::Sub, secret_num), Num()},
      {"minus on a string", unary(OperatorCode::Sub, str), std::nullopt},
      {"non-nil view", b.expr(Expr::NonNilView{num_or_nil}), Num()},
      {"non-nil view of nil", b.expr(Expr::NonNilView{nil}), std::nullopt},
      {"truthy view", b.expr(Expr::TruthyView{false_or_str}), Str()},
      {"falsy view", b.expr(Expr::FalsyView{false_or_str}), std::nullopt},
      {"widen", b.expr(Expr::WidenWith{num, Str()}), Join({Num(), Str()})},
      {"widen nothing", b.expr(Expr::WidenWith{unknown, Str()}), std::nullopt},
      {"exclude a type", b.expr(Expr::NarrowExcludeType{num_or_str, Str()}), Num()},
      {"narrow to a type", b.expr(Expr::NarrowByType{num_or_str, Num()}), Num()},
      {"narrow nothing", b.expr(Expr::NarrowByType{unknown, Num()}), std::nullopt},
      {"class narrow, never-nil guard", b.expr(Expr::ClassNarrow{num_or_nil, str}), Num()},
      {"class narrow, guard may be nil", b.expr(Expr::ClassNarrow{num_or_nil, num_or_nil}), Join({Num(), Nil()})},
      {"class narrow, merge guard all non-nil",
       b.expr(Expr::ClassNarrow{num_or_nil, b.expr(Expr::BranchMerge{{num, str}})}), Num()},
      {"class narrow, merge guard with an untyped member",
       b.expr(Expr::ClassNarrow{num_or_nil, b.expr(Expr::BranchMerge{{num, unknown}})}), Join({Num(), Nil()})},
      {"merge", b.expr(Expr::BranchMerge{{num, unknown, str}}), Join({Num(), Str()})},
      {"merge of nothing", b.expr(Expr::BranchMerge{{unknown}}), std::nullopt},
      {"overload return", b.expr(Expr::OverloadReturn{num, num, 0, {}}), std::nullopt},
      {"call return", b.expr(Expr::CallReturn{num, 0, std::nullopt}), std::nullopt},
      {"unknown", unknown, std::nullopt},
  };
  // The empty view holds no stored types, so each answer has to come from walking the expression.
  expect_cases(b.ctx(), ResolvedTypeView(), cases);
}

TEST(DisplayTypeOfExpr, TablesIndexesAndVarargs) {
  ContextBuilder b;
  const ExprId unknown = b.expr(Expr::Unknown{});
  TableInfo strings;
  strings.value_type = Str();
  TableInfo numbers;
  numbers.value_type = Num();
  const TableIndex s = b.table(strings);
  const TableIndex n = b.table(numbers);
  // A known table without a value type. Indexing it shows nothing, whereas the plain table type,
  // which names no table, shows any.
  const TableIndex bare = b.table();
  const TableIndex addon = b.table();
  b.ctx().addon_table = addon;
  const FunctionIndex f = b.function();
  // The key is untyped in each case, so the shown type depends on the receiver alone.
  auto index = [&](ExprId receiver) { return b.expr(Expr::BracketIndex{receiver, unknown, std::nullopt}); };
  auto vararg = [&](std::uint64_t i, bool file_level) { return b.expr(Expr::VarargValue{i, file_level}); };

  // In a union the value types are joined, string and number giving string|number, but one plain
  // table turns the whole result into any. The varargs of the file are read by position: 0 is a
  // string, 1 the addon table, 2 nil. The same position 0 inside a function shows nothing.
  const std::vector<DisplayCase> cases = {
      {"function literal", b.expr(Expr::FunctionLiteral{f}), ValueType::function(f)},
      {"table constructor", b.expr(Expr::TableConstructor{s}), ValueType::table(s)},
      {"index a plain table", index(b.constant(ValueType::table())), ValueType::any()},
      {"index a table with a value type", index(b.constant(ValueType::table(s))), Str()},
      {"index a table without one", index(b.constant(ValueType::table(bare))), std::nullopt},
      {"index a union of two tables",
       index(b.constant(Join({ValueType::table(s), ValueType::table(n)}))), Join({Str(), Num()})},
      {"index a union with a plain table", index(b.constant(Join({ValueType::table(s), ValueType::table()}))),
       ValueType::any()},
      {"index a string", index(b.constant(Str())), std::nullopt},
      {"index nothing", index(unknown), std::nullopt},
      {"first vararg of the file", vararg(0, true), Str()},
      {"second vararg of the file", vararg(1, true), ValueType::table(addon)},
      {"third vararg of the file", vararg(2, true), Nil()},
      {"vararg inside a function", vararg(0, false), std::nullopt},
  };
  expect_cases(b.ctx(), ResolvedTypeView(), cases);

  // Without its own namespace table the file shows the store's, and without either none.
  TestStoreBuilder store;
  const TableIndex stored = store.table();
  // The store's table has to be set before `build()` hands the store to the context. That context
  // gets no `addon_table` of its own, so the second vararg must fall back to this one.
  store.fields().addon_table_idx = stored;
  ContextBuilder with_store(store.build());
  EXPECT_EQ(D(expr_display_type(with_store.ctx(), {}, with_store.expr(Expr::VarargValue{1, true}))),
            D(ValueType::table(stored)));
  ContextBuilder without;
  EXPECT_EQ(D(expr_display_type(without.ctx(), {}, without.expr(Expr::VarargValue{1, true}))), "<none>");
}

TEST(DisplayTypeOfExpr, Calls) {
  ContextBuilder b;
  AnalysisContext& ctx = b.ctx();
  const ExprId unknown = b.expr(Expr::Unknown{});
  // Never shown itself. It is the source of the return slots below whose `any` should count as a
  // call result.
  const ExprId inner_call = b.expr(Expr::Call{unknown, {}, 0, {}, false, false});

  // Returns any from a call result in one statement and number in another.
  const FunctionIndex mixed = b.function();
  // Result 0 has three slots: the call's any is set aside, the untyped one is skipped, and number
  // remains. Result 1 has a single string slot, and no slot exists for result 2.
  ctx.function_mut(mixed).rets = {return_slot(ctx, mixed, 0, ValueType::any(), inner_call),
                                  return_slot(ctx, mixed, 0, Num()), return_slot(ctx, mixed, 0, std::nullopt),
                                  return_slot(ctx, mixed, 1, Str())};
  const FunctionIndex only_calls = b.function();
  // With no known type beside it, the any of the call stays the answer.
  ctx.function_mut(only_calls).rets = {return_slot(ctx, only_calls, 0, ValueType::any(), inner_call)};
  const FunctionIndex secret = b.function();
  ctx.function_mut(secret).rets = {return_slot(ctx, secret, 0, ValueType::secret(Num()))};

  // A class whose `new` returns the receiver and whose `build` returns the table it builds.
  const FunctionIndex self_fn = b.function();
  ctx.function_mut(self_fn).returns_self = true;
  // The number slot makes the two ways apart visible: a call through a field read shows the
  // receiver's table, and a call of the bare function value falls back to this number.
  ctx.function_mut(self_fn).rets = {return_slot(ctx, self_fn, 0, Num())};
  const FunctionIndex built_fn = b.function();
  // The function has no return slots, so what a call shows can come only from the class's
  // `builder` or, without one, the plain table type.
  ctx.function_mut(built_fn).returns_built = true;
  const TableIndex product = b.table();
  TableInfo cls;
  cls.fields.insert_or_assign("new", field_with_type(ValueType::function(self_fn)));
  cls.fields.insert_or_assign("build", field_with_type(ValueType::function(built_fn)));
  // `builder` takes the raw index value of the product table, not a `TableIndex`.
  cls.builder = product.value();
  const auto [cls_table, cls_expr] = b.table_expr(cls);
  const auto [unbuilt_table, unbuilt_expr] = b.table_expr(with_field("build", field_with_type(ValueType::function(built_fn))));
  TableInfo callable;
  // Calling a value of this table type answers from the signature's return slots, so it shows
  // number just as a direct call of `mixed` does.
  callable.call_signature = mixed;
  const TableIndex callable_table = b.table(callable);

  auto call = [&](ExprId callee, std::uint32_t index = 0) {
    return b.expr(Expr::Call{callee, {}, index, {}, false, false});
  };
  // A constant callee has no receiver, unlike the `b.field` callees used for the method cases.
  auto fn = [&](FunctionIndex f) { return b.constant(ValueType::function(f)); };

  // The order matters: the check after the loop picks the method call that returns self as
  // `cases[5]`, so a case added before it must move that index.
  const std::vector<DisplayCase> cases = {
      {"call-result any gives way to a known type", call(fn(mixed)), Num()},
      {"second result", call(fn(mixed), 1), Str()},
      {"result nobody returns", call(fn(mixed), 2), std::nullopt},
      {"only call results", call(fn(only_calls)), ValueType::any()},
      {"secret result without secret regions", call(fn(secret)), ValueType::secret(Num())},
      {"returns self through a method", call(b.field(cls_expr, "new")), ValueType::table(cls_table)},
      {"returns self, not a field read", call(fn(self_fn)), Num()},
      {"returns the built table", call(b.field(cls_expr, "build")), ValueType::table(product)},
      {"returns built, nothing built", call(b.field(unbuilt_expr, "build")), ValueType::table()},
      {"callable table", call(b.constant(ValueType::table(callable_table))), Num()},
      {"callee is no function", call(b.constant(Str())), std::nullopt},
      {"callee has no type", call(unknown), std::nullopt},
  };
  // The receivers carry stored types, as after resolution: a walk that reached the
  // receiver through the callee already would show it no more.
  std::vector<std::optional<ValueType>> stored(ctx.exprs.size());
  // The list is indexed by expression value and was sized after the cases had created their
  // expressions, so each of them has an entry. Entries left empty are still walked.
  stored[cls_expr.value()] = ValueType::table(cls_table);
  stored[unbuilt_expr.value()] = ValueType::table(unbuilt_table);
  expect_cases(ctx, ResolvedTypeView(stored), cases);
  // Walked in full, the receiver met again shows nothing and the return slot answers.
  EXPECT_EQ(D(expr_display_type(ctx, {}, cases[5].expr)), D(Num()));
}

TEST(DisplayTypeOfExpr, FieldReads) {
  ContextBuilder b;
  AnalysisContext& ctx = b.ctx();
  const ExprId unknown = b.expr(Expr::Unknown{});
  const ExprId five = b.constant(Num());
  const ExprId word = b.constant(Str());

  // The field exists only on the parent, so reading `inherited` from the child has to follow
  // `parents`.
  TableInfo parent_info = with_field("inherited", field_with_type(Str()));
  parent_info.name = "Base";
  const TableIndex parent = b.table(parent_info);
  TableInfo child_info;
  child_info.name = "Derived";
  child_info.parents = {parent};
  child_info.fields.insert_or_assign("count", field_with_type(Num()));
  // With no declared type, the shown type has to come from `value_expr`: the string of `word` for
  // `label`, and nothing for `blank`, whose value is untyped.
  FieldInfo untyped;
  untyped.value_expr = word;
  child_info.fields.insert_or_assign("label", untyped);
  FieldInfo untyped_nothing;
  untyped_nothing.value_expr = unknown;
  child_info.fields.insert_or_assign("blank", untyped_nothing);
  // A declared any does not end the search. The value 5 is known to be a number, and that is what
  // the read shows.
  FieldInfo any_field = field_with_type(ValueType::any(), five);
  child_info.fields.insert_or_assign("loose", any_field);
  const TableIndex child = b.table(child_info);
  TableInfo elements;
  // The value type answers for a field the table does not list, so reading `x` shows number. The
  // table `other` has no value type, and the same read shows nothing.
  elements.value_type = Num();
  const TableIndex list = b.table(elements);
  const TableIndex other = b.table(with_field("count", field_with_type(Str())));

  auto read = [&](ValueType receiver, std::string name) { return b.field(b.constant(std::move(receiver)), name); };
  // Fields whose values read the field itself: `t.loop = t.loop`, `t.again = t.again or "a"`.
  const TableIndex loops = b.table();
  // The table is created empty first because the read needs its index, and the read must exist
  // before it can be stored as the field's own value.
  const ExprId loop_read = read(ValueType::table(loops), "loop");
  FieldInfo loop;
  loop.value_expr = loop_read;
  ctx.table_mut(loops).fields.insert_or_assign("loop", loop);
  const ExprId again_read = read(ValueType::table(loops), "again");
  FieldInfo again;
  again.value_expr = again_read;
  // The self-read is already on the walk and shows nothing, so the string is the one type left.
  // The field `loop` has no such second value and shows nothing.
  again.other_exprs = {again_read, word};
  ctx.table_mut(loops).fields.insert_or_assign("again", again);
  const ExprId memoised = read(ValueType::table(child), "count");
  // The override disagrees with the declared number on purpose: boolean can only be shown if the
  // recorded answer is taken before the field is looked up.
  ctx.resolve.field_access_overrides.insert_or_assign(memoised, ValueType::boolean());

  const std::vector<DisplayCase> cases = {
      {"declared field", read(ValueType::table(child), "count"), Num()},
      {"field typed by its value", read(ValueType::table(child), "label"), Str()},
      {"field whose value shows nothing", read(ValueType::table(child), "blank"), std::nullopt},
      {"field declared any, typed by its value", read(ValueType::table(child), "loose"), Num()},
      {"inherited field", read(ValueType::table(child), "inherited"), Str()},
      {"missing field of a table with element type", read(ValueType::table(list), "x"), Num()},
      {"missing field", read(ValueType::table(other), "x"), std::nullopt},
      {"union of two tables", read(Join({ValueType::table(child), ValueType::table(other)}), "count"),
       Join({Num(), Str()})},
      {"receiver any", read(ValueType::any(), "x"), ValueType::any()},
      {"receiver string", read(Str(), "x"), std::nullopt},
      {"receiver untyped", b.field(unknown, "x"), std::nullopt},
      {"memoised read", memoised, ValueType::boolean()},
      {"field whose value reads itself", loop_read, std::nullopt},
      {"field assigned itself and a string", again_read, Str()},
  };
  expect_cases(ctx, ResolvedTypeView(), cases);
}

TEST(DisplayTypeOfExpr, StoredTypeComesBeforeTheDepthLimit) {
  ContextBuilder b;
  const ExprId unknown = b.expr(Expr::Unknown{});
  const ExprId num = b.constant(Num());
  // Only `unknown` gets a stored type. The entry of `num` stays empty, so showing it needs a walk
  // and is subject to the depth limit.
  std::vector<std::optional<ValueType>> stored(b.ctx().exprs.size());
  stored[unknown.value()] = Str();
  const ResolvedTypeView view(stored);
  struct DepthCase {
    ExprId expr;
    std::uint64_t depth;
    Shown expected;
  };
  // The limit is exclusive: a constant at depth 19,999 still shows and one at 20,000 does not. The
  // stored string shows even at 1,000,000, since it is looked up before the depth is checked.
  const std::vector<DepthCase> cases = {
      {unknown, 0, Str()},   {unknown, 20'000, Str()},  {unknown, 1'000'000, Str()},
      {num, 19'999, Num()}, {num, 20'000, std::nullopt}, {num, 20'001, std::nullopt},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.depth);
    VisitedSet visited;
    EXPECT_EQ(D(display_type_of_expr(b.ctx(), view, c.expr, visited, c.depth)), D(c.expected));
  }
  // The finished analysis reads its own compacted list.
  FileAnalysis done = b.finish();
  // The untyped expression shows nothing by itself, so the string can only come from this list.
  done.expr_type_memo = stored;
  EXPECT_EQ(D(expr_display_type(done, unknown)), D(Str()));
}

TEST(DisplayTypeOfExpr, OwnExpressionsAreShownOncePerWalk) {
  ContextBuilder b;
  const ExprId num = b.constant(Num());
  // Both calls share this set, so the second behaves like one walk that meets the same expression
  // again.
  VisitedSet visited;
  EXPECT_EQ(D(display_type_of_expr(b.ctx(), {}, num, visited, 0)), D(Num()));
  EXPECT_EQ(D(display_type_of_expr(b.ctx(), {}, num, visited, 0)), "<none>");
  // A fresh walk shows it again.
  EXPECT_EQ(D(expr_display_type(b.ctx(), {}, num)), D(Num()));
}

// Store expressions enter the visited set only while the walk is inside them: reached
// again on another branch they still show, reached again on the same path they do not.
TEST(DisplayTypeOfExpr, StoreExpressionsAreGuardedOnThePathOnly) {
  TestStoreBuilder store;
  // Store ids are handed out in order from 0, so this constant is entry 0 and the three merges
  // become 1, 2 and 3. Their ids have to be known ahead because the merges refer to each other
  // before they exist.
  const ExprId num = store.expr(Expr::Constant{Num()});
  // a = merge(b, c, num), b = merge(a, c), c = merge(a, b): every path loops.
  const ExprId a = ExprId::global(1);
  const ExprId b_id = ExprId::global(2);
  const ExprId c = ExprId::global(3);
  // The asserts confirm the ids assumed above. An expression added to the store before these lines
  // would shift them and stop the test here.
  ASSERT_EQ(store.expr(Expr::BranchMerge{{b_id, c, num}}), a);
  ASSERT_EQ(store.expr(Expr::BranchMerge{{a, c}}), b_id);
  ASSERT_EQ(store.expr(Expr::BranchMerge{{a, b_id}}), c);
  const ExprId twice = store.expr(Expr::BranchMerge{{num, num}});
  ContextBuilder b(store.build());

  // Because the guard covers the current path only, an expression can be entered again on another
  // branch, and the time limit bounds that repeated work. From `a`, the branches through `b` and
  // `c` run back into expressions already on the path, and `num` alone supplies the type. From
  // `b`, the number is reached through `a`.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(D(expr_display_type(b.ctx(), {}, a)), D(Num()));
  EXPECT_EQ(D(expr_display_type(b.ctx(), {}, b_id)), D(Num()));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(D(expr_display_type(b.ctx(), {}, twice)), D(Num()));
  // The opposite of the previous test: with one shared set the second call still shows the number,
  // and the set is empty afterwards because the walk removes a store expression when it leaves it.
  VisitedSet visited;
  EXPECT_EQ(D(display_type_of_expr(b.ctx(), {}, num, visited, 0)), D(Num()));
  EXPECT_EQ(D(display_type_of_expr(b.ctx(), {}, num, visited, 0)), D(Num()));
  EXPECT_TRUE(visited.empty());
}

// A chain of 100,000 store links ends at the depth limit, on grown stacks.
TEST(DisplayTypeOfExpr, LongStoreChainStopsAtTheDepthLimit) {
  constexpr std::uint64_t kLinks = 100'000;
  TestStoreBuilder store;
  // Entry i links to entry i + 1, so entries 0 to 99,999 are links and the constant added next
  // lands at 100,000, where the last link points.
  for (std::uint64_t i = 0; i < kLinks; ++i) store.expr(Expr::SameAs{ExprId::global(i + 1)});
  store.expr(Expr::Constant{Num()});
  ContextBuilder b(store.build());
  EXPECT_EQ(D(expr_display_type(b.ctx(), {}, ExprId::global(0))), "<none>");
  // 19,999 links from the end still reach the constant.
  EXPECT_EQ(D(expr_display_type(b.ctx(), {}, ExprId::global(kLinks - 19'999))), D(Num()));
  // From entry 80,000 the constant lies at depth 20,000 and is cut off. The line before starts at
  // 80,001 and reaches it at depth 19,999, the last depth that is walked.
  EXPECT_EQ(D(expr_display_type(b.ctx(), {}, ExprId::global(kLinks - 20'000))), "<none>");
}

TEST(DisplayReturnSlotType, CallResultAnyGivesWayToKnownTypes) {
  ContextBuilder b;
  AnalysisContext& ctx = b.ctx();
  // Only its role as a slot's source matters here; it marks the slot as coming from a call.
  const ExprId call = b.expr(Expr::Call{b.expr(Expr::Unknown{}), {}, 0, {}, false, false});
  const FunctionIndex f = b.function();
  struct SlotCase {
    std::string name;
    std::vector<std::pair<Shown, bool>> slots;  // type, from a call
    Shown expected;
  };
  // Coming from a call matters for any alone: a string from a call is joined with number like any
  // other known type. An any from a call is dropped beside number but remains when nothing more
  // precise is there.
  const std::vector<SlotCase> cases = {
      {"no slots", {}, std::nullopt},
      {"untyped slots are skipped", {{std::nullopt, false}, {Num(), false}}, Num()},
      {"call any beside number", {{ValueType::any(), true}, {Num(), false}}, Num()},
      {"call any beside any", {{ValueType::any(), true}, {ValueType::any(), false}}, ValueType::any()},
      {"call any alone", {{ValueType::any(), true}}, ValueType::any()},
      {"two known types", {{Num(), false}, {Str(), true}}, Join({Num(), Str()})},
  };
  for (const SlotCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The symbols of earlier cases stay in the context. A fresh list per case keeps them out,
    // since the function looks at the slots it is handed.
    std::vector<SymbolIndex> rets;
    for (const auto& [type, from_call] : c.slots)
      rets.push_back(return_slot(ctx, f, 0, type, from_call ? std::optional<ExprId>(call) : std::nullopt));
    EXPECT_EQ(D(display_return_slot_type(ctx, rets, 0)), D(c.expected));
    // The slots above are all made for result 0, so asking for result 1 must find none.
    EXPECT_EQ(D(display_return_slot_type(ctx, rets, 1)), "<none>");
  }
}

TEST(UnionTableTypes, ElementTypesOfTheTables) {
  ContextBuilder b;
  TableInfo strings;
  strings.value_type = Str();
  TableInfo numbers;
  numbers.value_type = Num();
  const TableIndex s = b.table(strings);
  const TableIndex n = b.table(numbers);
  // A distinct table with the same value type as `s`, to check that joining string with string
  // stays plain string.
  const TableIndex s2 = b.table(strings);
  const TableIndex bare = b.table();
  struct TablesCase {
    std::vector<TableIndex> tables;
    Shown expected;
  };
  // A table without a value type adds nothing and does not spoil the others: `s` with `bare` still
  // gives string. With no value type at all, as for the empty list or `bare` alone, the result is
  // empty.
  const std::vector<TablesCase> cases = {
      {{}, std::nullopt},       {{bare}, std::nullopt},           {{s, bare}, Str()},
      {{s, s2}, Str()},         {{s, n}, Join({Str(), Num()})},
  };
  for (const TablesCase& c : cases) {
    SCOPED_TRACE(c.tables.size());
    EXPECT_EQ(D(union_table_types(b.ctx(), c.tables)), D(c.expected));
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
