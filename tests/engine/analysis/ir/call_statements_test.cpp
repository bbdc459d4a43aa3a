// Call statements: asserts, and the argument a narrowing function changes (declared
// on the called function, or agreed by the methods of that name), written into both
// call-site maps; the name index against a walk over every class.
#include <gtest/gtest.h>

#include "branch_fixture.hpp"
#include "engine/analysis/candidate_tables.hpp"
#include "engine/analysis/ir/method_narrowing.hpp"
#include "expr_printer.hpp"

namespace orvane::engine::analysis::testing {
namespace {

// A store with global functions `Narrow1` and `Narrow2` narrowing their first and
// second argument, and classes whose `Check` and `Odd` methods narrow by position.
StoreRef narrowing_store() {
  TestStoreBuilder store;
  for (std::uint64_t position : {1u, 2u}) {
    Function f;
    f.narrows_arg = position;
    store.global("Narrow" + std::to_string(position), {core::ValueType::function(store.function(f))});
  }
  auto method_class = [&](std::string name, std::vector<std::pair<std::string, std::uint64_t>> methods) {
    TableInfo table;
    for (const auto& [method, position] : methods) {
      Function f;
      f.narrows_arg = position;
      FieldInfo field;
      field.value_expr = store.expr(Expr::FunctionLiteral{store.function(f)});
      table.fields.insert_or_assign(method, field);
    }
    store.class_table(std::move(name), std::move(table));
  };
  method_class("A", {{"Check", 1}, {"Odd", 1}});
  method_class("B", {{"Check", 1}, {"Odd", 2}});
  return store.build();
}

TEST(CallStatements, AssertRecordsItsConditionForTheRestOfTheScope) {
  auto fake = std::make_shared<BranchNarrowing>();
  const std::string source = "local x = f()\nassert(x, 'msg')\ng()\n";
  Built b = walk_branches(source, fake);
  const std::size_t end = source.find("'msg')") + 6;
  EXPECT_EQ(fake->calls, (std::vector<std::string>{"assert x in 0 until " + std::to_string(end),
                                                   "secret x in 0 " + std::to_string(end) + ".." +
                                                       std::to_string(source.size() - 1)}));
  EXPECT_FALSE(b.ctx.ir_state.assertion_window.active);
  // Only the single name `assert` with an argument.
  for (const char* other : {"assert()\n", "_G.assert(x)\n", "M.assert(x)\n"}) {
    fake->calls.clear();
    walk_branches(other, fake);
    EXPECT_TRUE(fake->calls.empty()) << other;
  }
}

TEST(CallStatements, DeclaredNarrowingGivesTheArgumentANewVersion) {
  const std::string source = "local obj = make()\nNarrow1(obj)\n";
  Built b = walk_branches(source, nullptr, narrowing_store());
  const SymbolIndex obj = root_symbol(b.ctx, "obj");
  ASSERT_EQ(b.ctx.symbol(obj).versions.size(), 2u);
  const ExprId call = *b.ctx.last_version(obj).source;
  EXPECT_EQ(show(b.ctx, call), "Call(Ref(Narrow1@0);Ref(obj@0))!");
  EXPECT_EQ(b.ctx.last_version(obj).def, b.ctx.version(obj, 0).def);
  EXPECT_EQ(b.ctx.call_returns_argument.at(call), 0u);
  // Both directions of the call-site maps, keyed by the start of `make()`.
  const TextSize make = static_cast<TextSize>(source.find("make()"));
  EXPECT_EQ(b.ctx.ir_state.narrowed_call_results.at(make), call);
  EXPECT_EQ(first_return_call_start(b.ctx, call), make);
  EXPECT_TRUE(b.ctx.ir_state.guessed_narrowing_calls.empty());
}

TEST(CallStatements, NothingNarrowed) {
  for (const char* source : {"local obj = make()\nNarrow2(obj)\n",   // no second argument
                             "local obj = make()\nNarrow1(obj.x .. 'a')\n",  // not a variable
                             "local obj = make()\nprint(obj)\n",     // no narrowing declared
                             "local obj = make()\nt:Odd(obj)\n"}) {  // the methods disagree
    Built b = walk_branches(source, nullptr, narrowing_store());
    EXPECT_EQ(b.ctx.symbol(root_symbol(b.ctx, "obj")).versions.size(), 1u) << source;
    EXPECT_TRUE(b.ctx.call_returns_argument.empty()) << source;
  }
}

TEST(CallStatements, MethodsFoundByName) {
  Built b = walk_branches("local x = f()\nt:Check(x)\n", nullptr, narrowing_store());
  const SymbolIndex x = root_symbol(b.ctx, "x");
  ASSERT_EQ(b.ctx.symbol(x).versions.size(), 2u);
  EXPECT_TRUE(b.ctx.ir_state.guessed_narrowing_calls.contains(*b.ctx.last_version(x).source));
}

TEST(CallStatements, FieldArgumentIsLeftForResolution) {
  const std::string source = "local t = {}\nt.v = load()\nNarrow1(t.v)\n";
  Built b = walk_branches(source, nullptr, narrowing_store());
  ASSERT_EQ(b.ctx.ir_state.pending_field_narrowings.size(), 1u);
  const PendingFieldNarrowing& p = b.ctx.ir_state.pending_field_narrowings[0];
  EXPECT_EQ(p.root, "t");
  EXPECT_EQ(p.field, "v");
  EXPECT_EQ(p.arguments.size(), 1u);
  EXPECT_EQ(b.ctx.call_returns_argument.at(p.call), 0u);
  EXPECT_EQ(b.ctx.ir_state.narrowed_call_results.at(static_cast<TextSize>(source.find("load()"))), p.call);
  EXPECT_EQ(first_return_call_start(b.ctx, p.call), static_cast<TextSize>(source.find("load()")));
}

// The store's name index stands for its classes; the file's own classes are walked. Both
// forms give the same answer for every name, with file classes that agree, disagree or
// hide a store class.
TEST(CallStatements, NameIndexAgreesWithAWalkOverEveryClass) {
  Built b = walk_branches("local x = 1\n", nullptr, narrowing_store());
  AnalysisContext& ctx = b.ctx;
  auto file_class = [&](std::string name, std::string method, std::uint64_t position) {
    Function f;
    f.narrows_arg = position;
    ctx.functions.push_back(std::move(f));
    TableInfo table;
    FieldInfo field;
    field.value_expr = ctx.push_expr(Expr::FunctionLiteral{FunctionIndex(ctx.functions.size() - 1)});
    table.fields.insert_or_assign(method, field);
    ctx.tables.push_back(std::move(table));
    ctx.classes.insert(std::move(name), TableIndex(ctx.tables.size() - 1));
  };
  const char* names[] = {"Check", "Odd", "Narrow1", "Own", "Mine", "Missing"};
  auto agree = [&] {
    for (const char* name : names)
      EXPECT_EQ(ir::method_narrowing_position(ctx, name), ir::method_narrowing_position_by_scan(ctx, name)) << name;
  };
  agree();
  EXPECT_EQ(ir::method_narrowing_position(ctx, "Check"), 1u);
  EXPECT_EQ(ir::method_narrowing_position(ctx, "Odd"), std::nullopt);
  file_class("C", "Check", 1);
  file_class("D", "Own", 2);
  file_class("E", "Mine", 1);
  file_class("F", "Mine", 3);
  agree();
  EXPECT_EQ(ir::method_narrowing_position(ctx, "Own"), 2u);
  EXPECT_EQ(ir::method_narrowing_position(ctx, "Mine"), std::nullopt);
  file_class("A", "Check", 2);
  agree();
  EXPECT_EQ(ir::method_narrowing_position(ctx, "Check"), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
