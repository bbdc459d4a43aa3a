// Assignment statements to names: positions, further results, `_G` names, unusable
// targets, class tables, CreateFromMixins, stub global overrides, dynamic keys.
#include <gtest/gtest.h>

#include "engine/analysis/names.hpp"
#include "expr_printer.hpp"
#include "ir_fixture.hpp"
#include "symbol_lookup.hpp"

namespace orvane::engine::analysis::testing {
namespace {

// A call or `...` at the end of the value list fills the names left over by result index, counted
// from zero: `y` in `x, y = f()` is result 1, and `c` in `a, b, c = ...` is vararg 2. A plain
// value such as `1` fills one name only, so `b` in `a, b = 1` has no source at all.
TEST(Assignments, ValuesByPosition) {
  struct Case {
    const char* source;
    const char* name;
    const char* expected;
  };
  const Case table[] = {
      {"x, y = f()", "x", "Call(?)"},
      {"x, y = f()", "y", "Call(?)[1]"},
      {"a, b, c = ...", "c", "Vararg(2,file)"},
      {"local function g(...) a, b = ... end", "b", "Vararg(1)"},
      {"a, b = 1", "b", "none"},
      {"local x = 1\nx = x + 1", "x", "Bin(Ref(x@0) + Num(1))"},
  };
  for (const Case& c : table) {
    Built b = build(c.source);
    EXPECT_EQ(newest_source(b.ctx, c.name), c.expected) << c.source;
  }
  // With two names at file level the second gets a table expression, while the third of three
  // names in the cases above stays a Vararg. Only the prefix is compared, which keeps the check
  // independent of how the table's details print.
  Built ns = build("a, b = ...");
  EXPECT_TRUE(newest_source(ns.ctx, "b").starts_with("Table(")) << newest_source(ns.ctx, "b");
}

TEST(Assignments, CorrelationOnlyForSeveralResults) {
  // Both names fed by the one call leave a record, hence two. A single name has no sibling result
  // to be correlated with, so nothing is stored for it.
  Built b = build("x, y = f()");
  EXPECT_EQ(b.ctx.ir_state.correlated_returns.size(), 2u);
  EXPECT_TRUE(build("x = f()").ctx.ir_state.correlated_returns.empty());
}

TEST(Assignments, LocalTargetGetsAVersionAndIsReferenced) {
  // The bare `local x` already makes version 0 and the assignment adds version 1. For `t` a write
  // through a key is enough to count as a reference, although `t` itself is not reassigned.
  Built b = build("local x\nx = 1\nlocal t = {}\nt[k] = 1");
  const SymbolIndex x = symbol_named(b.ctx, "x");
  EXPECT_EQ(b.ctx.symbol(x).versions.size(), 2u);
  EXPECT_TRUE(b.ctx.referenced_symbols.contains(x));
  EXPECT_TRUE(b.ctx.referenced_symbols.contains(symbol_named(b.ctx, "t")));
  EXPECT_TRUE(b.ctx.ir_state.stub_global_overrides.empty());
}

TEST(Assignments, NoVariableListChangesNothing) {
  // Without a target list even the value `1` is not lowered, unlike the unusable targets in the
  // next test.
  Built b = build("= 1");
  EXPECT_EQ(b.ctx.exprs.size(), 0u);
  EXPECT_EQ(b.ctx.symbols.size(), 0u);
}

TEST(Assignments, UnusableTargetsOnlyLowerTheValue) {
  for (const char* source : {"f().x = 1", "(t).x = 1"}) {
    // The value is the only expression appended: neither the call `f()` nor the parenthesised `t`
    // on the left is lowered.
    Built b = build(source);
    EXPECT_EQ(appended(b.ctx), "#0 Num(1)\n") << source;
  }
}

TEST(Assignments, BracketKeysAreNoted) {
  Built b = build("local t = {}\nlocal i = 1\nt[i + 1] = v");
  ASSERT_FALSE(b.ctx.index_key_sites.empty());
  // The whole key expression is noted, not just the name inside it.
  EXPECT_EQ(show(b.ctx, b.ctx.index_key_sites[0].expr), "Bin(Ref(i@0) + Num(1))");
}

// The cases below that expect no rewrite use this store too, so their result comes from the shape
// of the statement and not from an absent `_G`.
StoreRef store_with_g() {
  TestStoreBuilder builder;
  const TableIndex g = builder.table();
  builder.global("_G", {core::ValueType::table(g)});
  return builder.build();
}

TEST(Assignments, GameGlobalTableNamesAreRewritten) {
  Built b = build("_G.foo = 1", store_with_g());
  EXPECT_TRUE(b.ctx.ir_state.g_defined_names.contains("foo"));
  const SymbolVersion& foo = b.ctx.last_version(symbol_named(b.ctx, "foo"));
  // The definition covers just the key: in `_G.foo = 1` the prefix `_G.` takes offsets 0 to 2, and
  // `foo` runs from 3 to the exclusive end 6.
  EXPECT_EQ((std::pair{foo.def.start, foo.def.end}), (std::pair<TextSize, TextSize>{3, 6}));
  Built bracket = build("_G[\"bar\"] = 1", store_with_g());
  EXPECT_TRUE(bracket.ctx.ir_state.g_defined_names.contains("bar"));
  // A longer path keeps `_G` as its root; a key that is not a string only lowers the value.
  Built longer = build("_G.a.b = 1", store_with_g());
  EXPECT_TRUE(longer.ctx.ir_state.g_defined_names.empty());
  Built dynamic = build("_G[k] = 1", store_with_g());
  EXPECT_TRUE(dynamic.ctx.ir_state.g_defined_names.empty());
  EXPECT_TRUE(dynamic.ctx.ir_state.unresolved_dynamic_writes.empty());
  // A local `_G` is an ordinary table.
  Built local = build("local _G = {}\n_G.foo = 1", store_with_g());
  EXPECT_TRUE(local.ctx.ir_state.g_defined_names.empty());
}

TEST(Assignments, ClassDeclaredOnTheStatement) {
  Built b = build("---@class Foo\nFoo = {}");
  const std::optional<TableIndex> foo = b.class_table("Foo");
  ASSERT_TRUE(foo);
  // The value is the annotated class's own table instead of a new one for `{}`, and the symbol is
  // mapped to that same table.
  EXPECT_EQ(newest_source(b.ctx, "Foo"), "Const(" + core::to_debug_string(core::ValueType::table(*foo)) + ")");
  EXPECT_EQ(b.ctx.ir.symbol_classes.at(symbol_named(b.ctx, "Foo")), *foo);
}

TEST(Assignments, CreateFromMixinsTakesTheStubClass) {
  TestStoreBuilder builder;
  const TableIndex frame = builder.class_table("MyFrame");
  builder.global("MyFrame", {core::ValueType::table(frame)});
  const StoreRef store = builder.build();
  const std::string expected = "Const(" + core::to_debug_string(core::ValueType::table(frame)) + ")";
  // The stub's class table replaces the call's result when the call is the sole value for a sole
  // name, at file level or inside a function body.
  EXPECT_EQ(newest_source(build("MyFrame = CreateFromMixins(A, B)", store).ctx, "MyFrame"), expected);
  EXPECT_EQ(newest_source(build("local function f() MyFrame = CreateFromMixins(A) end", store).ctx, "MyFrame"),
            expected);
  // A second position in the list or an explicit type annotation keeps the stub's class from being
  // taken.
  for (const char* source : {"a, MyFrame = 1, CreateFromMixins(A)", "---@type table\nMyFrame = CreateFromMixins(A)"}) {
    EXPECT_NE(newest_source(build(source, store).ctx, "MyFrame"), expected) << source;
  }
}

TEST(Assignments, NilOverAGameGlobalIsRecorded) {
  TestStoreBuilder builder;
  const SymbolIndex global = builder.global("GameGlobal");
  builder.fields().stub_symbols_end = 1000;
  const StoreRef store = builder.build();
  Built b = build("GameGlobal = nil", store);
  const SymbolIndex symbol = symbol_named(b.ctx, "GameGlobal");
  ASSERT_EQ(b.ctx.ir_state.stub_global_overrides.size(), 1u);
  // The key pairs the file's symbol with its newest version, the one holding nil; the mapped value
  // is the store's index for the global it covers.
  EXPECT_EQ(b.ctx.ir_state.stub_global_overrides.at({symbol, b.ctx.symbol(symbol).versions.size() - 1}), global);
  // An annotated type, or a local of the same name that the assignment hits instead, leaves no
  // record.
  EXPECT_TRUE(build("---@type number\nGameGlobal = nil", store).ctx.ir_state.stub_global_overrides.empty());
  EXPECT_TRUE(build("local GameGlobal\nGameGlobal = nil", store).ctx.ir_state.stub_global_overrides.empty());
}

// A seeded global defined by a function statement gets one version, not a seed besides.
TEST(Assignments, FunctionStatementDeclaresWithoutSeeding) {
  TestStoreBuilder builder;
  builder.seed(builder.global("Seeded"));
  const StoreRef store = builder.build();
  Built b = build("function Seeded() end", store);
  EXPECT_EQ(b.ctx.symbol(symbol_named(b.ctx, "Seeded")).versions.size(), 1u);
  // Assigning a function value must likewise leave a single version, so the seed is skipped for
  // both forms.
  Built assigned = build("Seeded = function() end", store);
  EXPECT_EQ(assigned.ctx.symbol(symbol_named(assigned.ctx, "Seeded")).versions.size(), 1u);
}

TEST(Assignments, FunctionValuePushesItsBody) {
  Built b = build("f = function() local inner = 1 end");
  EXPECT_EQ(newest_source(b.ctx, "f"), "Fn(0)");
  // `inner` has a source only if the body was walked after being pushed, so this line checks the
  // walk and not just the function expression.
  EXPECT_EQ(newest_source(b.ctx, "inner"), "Num(1)");
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
