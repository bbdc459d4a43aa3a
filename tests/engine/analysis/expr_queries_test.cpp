// Expression queries: access-chain roots and paths, the table an expression
// evaluates to, setmetatable targets, names' tables, method owners, nil states and
// the item-type post-pass.
#include <gtest/gtest.h>

#include <string>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/item_types.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/parsed_context.hpp"
#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis {
namespace {

using core::ValueType;
using testing::ContextBuilder;
using testing::path;
using testing::sym;
using testing::TestStoreBuilder;

// The two queries are checked side by side because they accept different expressions.
// expr_symbol_path describes a chain as a root plus component names, while expr_is_symbol_path
// yields just the root symbol and is stricter about the steps in between. For a.b.c both answer;
// for a["b"].c there is a path but no root.
TEST(SymbolPaths, RootsAndComponents) {
  ContextBuilder b;
  const SymbolIndex a = b.local("a", b.root());
  const SymbolIndex k = b.local("k", b.root());
  const ExprId ra = b.ref(a, 0);
  const ExprId abc = b.field(b.field(ra, "b"), "c");
  const ExprId bracket = b.field(b.expr(Expr::BracketIndex{ra, b.constant(ValueType::string_literal("b")), "b"}), "c");
  // A variable key contributes its own name, so a[k].c gets the path a, k, c, the same components
  // a.k.c would give. A caller that needs a real dotted chain therefore has to ask
  // expr_is_symbol_path as well, which refuses this one.
  const ExprId by_var = b.field(b.expr(Expr::BracketIndex{ra, b.ref(k, 0), std::nullopt}), "c");
  const ExprId by_call = b.field(b.expr(Expr::BracketIndex{ra, b.expr(Expr::Call{}), std::nullopt}), "c");
  // Narrowing and non-nil views are looked through when the path is built, so the two wrappers
  // around a.b.c still give b and c. The falsy view further down is not looked through and gives
  // no path.
  const ExprId wrapped = b.expr(Expr::NarrowByType{b.expr(Expr::NonNilView{abc}), ValueType::string()});
  const ExprId either = b.expr(Expr::Binary{OperatorCode::Or, ra, b.ref(k, 0)});
  // A merge is the reverse of the bracket reads: it has no path but does have a root. Its branches
  // here are a and k, and the expected root is a, the first branch.
  const ExprId merge = b.expr(Expr::BranchMerge{{ra, b.ref(k, 0)}});
  const ExprId falsy = b.expr(Expr::FalsyView{ra});
  struct Case {
    const char* what;
    ExprId expr;
    std::optional<SymbolPath> path;
    std::optional<SymbolIndex> root;
  };
  const std::vector<Case> cases = {
      {"a.b.c", abc, SymbolPath{a, {"b", "c"}}, a},
      {"a[\"b\"].c", bracket, SymbolPath{a, {"b", "c"}}, std::nullopt},
      {"a[k].c", by_var, SymbolPath{a, {"k", "c"}}, std::nullopt},
      {"a[f()].c", by_call, std::nullopt, std::nullopt},
      {"views", wrapped, SymbolPath{a, {"b", "c"}}, std::nullopt},
      {"a or k", either, std::nullopt, std::nullopt},
      {"merge", merge, std::nullopt, a},
      {"falsy view", falsy, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expr_symbol_path(b.ctx(), c.expr), c.path) << c.what;
    // Rows that expect neither a path nor a root skip the second query, so for "a or k", a[f()].c
    // and the falsy view this table fixes the missing path and says nothing about the root.
    if (c.root || c.path) {
      EXPECT_EQ(expr_is_symbol_path(b.ctx(), c.expr), c.root) << c.what;
    }
  }
  // A merge without branches has no first branch to take a root from and must give no value.
  EXPECT_EQ(expr_is_symbol_path(b.ctx(), b.expr(Expr::BranchMerge{})), std::nullopt);
}

TEST(Setmetatable, TargetThroughLocalAliases) {
  TestStoreBuilder store;
  store.setmetatable();
  const SymbolIndex global = store.fields().scope0_symbols.at(SymbolName::name("setmetatable"));
  ContextBuilder b(store.build());
  const auto [table, ctor] = b.table_expr();
  // result picks which of the call's return values the expression stands for. It defaults to 0,
  // the first one, which for setmetatable is the table passed in.
  auto call = [&](ExprId callee, std::vector<ExprId> args, std::uint32_t result = 0) {
    Expr::Call c;
    c.callee = callee;
    c.args = ArgumentBlock(args);
    c.result_index = result;
    return b.expr(c);
  };
  const ExprId direct = call(b.ref(global, 0), {ctor});
  EXPECT_EQ(setmetatable_call_target(b.ctx(), direct), ctor);
  EXPECT_EQ(setmetatable_call_target(b.ctx(), call(b.ref(global, 0), {})), std::nullopt);
  // The same call read as its second result (index 1) is not the table, so there is no target even
  // though the argument is present.
  EXPECT_EQ(setmetatable_call_target(b.ctx(), call(b.ref(global, 0), {ctor}, 1)), std::nullopt);
  // local smt = setmetatable; smt({}) -- and a chain of aliases up to seven long.
  SymbolIndex alias = b.local("smt0", b.root(), b.ref(global, 0));
  // The loop adds smt1 to smt6, each reading the one before, so alias ends at smt6, seven locals
  // away from the global. The smt7 declared next is the eighth, and there the alias walk gives up.
  for (int i = 1; i < 7; ++i) alias = b.local("smt" + std::to_string(i), b.root(), b.ref(alias, 0));
  EXPECT_EQ(setmetatable_call_target(b.ctx(), call(b.ref(alias, 0), {ctor})), ctor);
  const SymbolIndex eighth = b.local("smt7", b.root(), b.ref(alias, 0));
  EXPECT_EQ(setmetatable_call_target(b.ctx(), call(b.ref(eighth, 0), {ctor})), std::nullopt);
  // A local named setmetatable holding something else.
  const SymbolIndex other = b.local("setmetatable", b.root(), b.constant(ValueType::function()));
  // The symbol's name does not decide the match. This local is called setmetatable but its value
  // is a plain function constant, so the call has no target.
  EXPECT_EQ(setmetatable_call_target(b.ctx(), call(b.ref(other, 0), {ctor})), std::nullopt);
  // expr_table_id follows it only when asked to.
  const SymbolIndex mt = b.local("mt", b.root(), direct);
  // The read of mt leads to its source, the setmetatable call, and from there to the constructor
  // passed as argument 0. With the flag off the walk stops at the call.
  EXPECT_EQ(expr_table_id(b.ctx(), b.ref(mt, 0), true), table);
  EXPECT_EQ(expr_table_id(b.ctx(), b.ref(mt, 0), false), std::nullopt);
  // An entry in call_returns_argument is a second way through a call and works with the flag off:
  // 0 says the call hands back its first argument, here ctor. Index 3 is past the single argument
  // and must give no table instead of reading out of range.
  b.ctx().call_returns_argument[direct] = 0;
  EXPECT_EQ(expr_table_id(b.ctx(), b.ref(mt, 0), false), table);
  b.ctx().call_returns_argument[direct] = 3;
  EXPECT_EQ(expr_table_id(b.ctx(), b.ref(mt, 0), false), std::nullopt);
}

TEST(ExprTableId, LeavesAndCycles) {
  ContextBuilder b;
  const auto [t, ctor] = b.table_expr();
  const SymbolIndex x = b.local("x", b.root(), ctor);
  const SymbolIndex typed = b.local("typed", b.root());
  b.resolve(typed, 0, ValueType::table(TableIndex(5)));
  // SameAs and TruthyView are both unwrapped before the read of x is followed to its constructor.
  EXPECT_EQ(expr_table_id(b.ctx(), b.expr(Expr::SameAs{b.expr(Expr::TruthyView{b.ref(x, 0)})}), false), t);
  // typed was declared without a source expression, so the type resolved for its version 0
  // supplies the table. A constant of table type answers from its own type in the same way.
  EXPECT_EQ(expr_table_id(b.ctx(), b.ref(typed, 0), false), TableIndex(5));
  EXPECT_EQ(expr_table_id(b.ctx(), b.constant(ValueType::table(TableIndex(8))), false), TableIndex(8));
  EXPECT_EQ(expr_table_id(b.ctx(), b.constant(ValueType::number()), false), std::nullopt);
  // A rewritten expression can point back at itself through a version's source.
  const SymbolIndex loop = b.local("loop", b.root());
  const ExprId read = b.ref(loop, 0);
  // Version 0 of loop now has its own read as its source. Following sources without a guard would
  // never end here; the query must stop and report no table. The root query needs just the symbol,
  // so it still answers loop.
  set_version_source(b.ctx().symbols, loop, 0, read);
  EXPECT_EQ(expr_table_id(b.ctx(), read, true), std::nullopt);
  EXPECT_EQ(expr_is_symbol_path(b.ctx(), read), loop);
}

TEST(NameTable, VisibleVersionsSourceOrType) {
  ContextBuilder b;
  const auto [t, ctor] = b.table_expr();
  b.local("M", b.root(), ctor);
  const SymbolIndex typed = b.local("T", b.root());
  b.resolve(typed, 0, ValueType::table(TableIndex(4)));
  // M has a constructor as its source and T has just a resolved type, so the two expectations
  // cover both ways a name can lead to a table.
  EXPECT_EQ(name_table_id(b.ctx(), "M", b.root()), t);
  EXPECT_EQ(name_table_id(b.ctx(), "T", b.root()), TableIndex(4));
  EXPECT_EQ(name_table_id(b.ctx(), "nothing", b.root()), std::nullopt);
}

TEST(MethodOwner, DottedNamesLookUpTheirFirstSegment) {
  auto p = testing::parse_with_scopes(
      "local M = {}\n"
      "function M.sub.f() return 1 end\n"
      "function M:g() local function inner() return 2 end end\n"
      "function plain() return 3 end\n");
  const SymbolIndex m = *lookup_name(p.ctx(), SymbolNameRef::name("M"), ScopeIndex(0));
  // The owner comes from the type resolved for M. For M.sub.f the lookup uses M, the first
  // segment, so the answer is M's table 0 and not a table for sub.
  p.builder.resolve(m, 0, ValueType::table(TableIndex(0)));
  const auto owner = [&](std::string_view prefix) {
    return enclosing_method_owner_table(p.ctx(), p.find(syntax::SyntaxKind::ReturnStatement, prefix));
  };
  EXPECT_EQ(owner("return 1"), TableIndex(0));
  EXPECT_EQ(owner("return 2"), TableIndex(0));  // skips the plainly named inner function
  EXPECT_EQ(owner("return 3"), std::nullopt);
  // With M resolved to a number the same function no longer has an owner: a matching name is not
  // enough, its type must be a table.
  p.builder.resolve(m, 0, ValueType::number());
  EXPECT_EQ(owner("return 1"), std::nullopt);
}

TEST(NilCheckState, FactsAtAPosition) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root());
  const ScopeIndex s = b.scope(b.root());
  const ExprId rx = b.ref(x, 0);
  const ExprId xy = b.field(rx, "y");
  // Asked of the expression and of the symbol path a caller read from it: both agree.
  const auto state = [&](ExprId e, TextSize at) {
    // The path is read only when expr_is_symbol_path finds a root, because expr_symbol_path alone
    // also accepts bracket reads and views. Without a root the path overload gets an empty
    // optional.
    const std::optional<SymbolPath> read =
        expr_is_symbol_path(b.ctx(), e) ? expr_symbol_path(b.ctx(), e) : std::nullopt;
    const std::uint8_t over_path = nil_check_state(b.ctx(), read, s, at);
    EXPECT_EQ(over_path, nil_check_state(b.ctx(), e, s, at)) << "expression " << e.value() << " at " << at;
    return over_path;
  };
  // The state is 0 with no fact, 1 once the value is known not to be nil and 2 once it is known to
  // be truthy. The stronger fact wins when both are recorded.
  EXPECT_EQ(state(rx, 0), 0);
  b.facts().non_nil(s, sym(x));
  EXPECT_EQ(state(rx, 0), 1);
  b.facts().truthy(s, sym(x));
  EXPECT_EQ(state(rx, 0), 2);
  EXPECT_EQ(state(xy, 0), 0);  // facts about x say nothing about x.y
  // The last argument is the position from which the fact holds, and it is inclusive: 19 still
  // gives 0, 20 gives 1.
  b.facts().non_nil(s, path(x, {"y"}), 20);
  EXPECT_EQ(state(xy, 19), 0);
  EXPECT_EQ(state(xy, 20), 1);
  // A reassignment at 10 cancels earlier facts from that position on. Position 5 keeps state 2,
  // while position 10 itself is already back to 0.
  b.facts().reassigned(s, x, 10);
  EXPECT_EQ(state(rx, 5), 2);
  EXPECT_EQ(state(rx, 10), 0);
  EXPECT_EQ(state(b.constant(ValueType::nil()), 0), 0);
}

TEST(ItemTypes, MixedItemsLoseTheirTypes) {
  ContextBuilder b;
  auto table_with = [&](std::optional<ValueType> value, std::uint64_t items) {
    TableInfo t;
    t.key_type = ValueType::number();
    t.value_type = std::move(value);
    t.item_count = items;
    return b.table_expr(std::move(t));
  };
  // Two items with a string and number union count as mixed, so both the key and the value type
  // are dropped. The other three tables each miss one condition: a union made of tables, a single
  // type, and no items.
  const auto [mixed, mixed_e] = table_with(ValueType::union_of({ValueType::string(), ValueType::number()}), 2);
  const auto [tables, tables_e] =
      table_with(ValueType::union_of({ValueType::table(TableIndex(7)), ValueType::table(TableIndex(8))}), 2);
  const auto [single, single_e] = table_with(ValueType::string(), 1);
  const auto [empty, empty_e] = table_with(ValueType::union_of({ValueType::string(), ValueType::number()}), 0);
  forget_mixed_item_types(b.ctx(), {mixed_e, tables_e, single_e, empty_e, b.constant(ValueType::number())});
  const AnalysisContext& ctx = b.ctx();
  EXPECT_FALSE(ctx.table(mixed).value_type);
  EXPECT_FALSE(ctx.table(mixed).key_type);
  EXPECT_TRUE(ctx.table(tables).value_type);
  EXPECT_TRUE(ctx.table(single).value_type);
  EXPECT_TRUE(ctx.table(empty).value_type);
  // Five expressions went in, but the number constant is not a table, so four are recorded. The
  // empty table counts as seen yet is left out of item_tables_with_items.
  EXPECT_EQ(ctx.item_tables_seen.size(), 4u);
  EXPECT_FALSE(ctx.item_tables_with_items.contains(empty));
  EXPECT_TRUE(ctx.item_tables_with_items.contains(single));
  // A shared table is never changed.
  forget_mixed_item_types_of(b.ctx(), b.constant(ValueType::table(TableIndex::global(0))));
  EXPECT_EQ(ctx.item_tables_seen.size(), 4u);
}

}  // namespace
}  // namespace orvane::engine::analysis
