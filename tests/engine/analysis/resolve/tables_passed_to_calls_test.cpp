// Tables passed as call arguments: which plain tables and open shared fields the
// set-up records, once, and the call position each argument reaches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/resolve/stage_steps.hpp"
#include "engine/analysis/resolve/stages.hpp"
#include "engine/analysis/resolve/tables_passed_to_calls.hpp"
#include "resolve_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;

// Builds small Lua files, runs the indexing steps on them and checks the two maps left in
// resolve_state. One map, stores_into_calls, goes from a table to the call positions it reaches;
// the other, stores_into_targets, is checked by its size and through stores_into_target_of, which
// takes an argument expression. Most tests go through index_calls and look tables up by the name
// of the local that holds them, using the source of version 0. The last test leaves index_calls
// out and compares the set-up stage with a full resolve.
TableIndex passed_table_of(const Resolved& r, std::string_view name) {
  const std::optional<SymbolIndex> symbol = r.symbol_named(name);
  EXPECT_TRUE(symbol);
  const std::optional<TableIndex> table = expr_table_id(r.ctx, *r.ctx.version(*symbol, 0).source, false);
  EXPECT_TRUE(table);
  return *table;
}

// The calls of the file in id order.
std::vector<ExprId> calls_of(const Resolved& r) {
  std::vector<ExprId> calls;
  for (std::size_t e = 0; e < r.ctx.exprs.size(); ++e)
    if (r.ctx.exprs[e].as<Expr::Call>()) calls.push_back(ExprId(e));
  return calls;
}

// The set returned by the first step is an input of the second, so the order is fixed. That set is
// how a keyed write elsewhere in the file can keep a table out of the maps.
void index_calls(Resolved& r) {
  const IdSet<TableIndex> keyed = resolve::build_table_append_index(r.ctx);
  resolve::index_tables_passed_to_calls(r.ctx, keyed);
}

TEST(TablesPassedToCalls, OnlyPlainUnkeyedTablesAreRecorded) {
  struct Case {
    const char* name;
    const char* source;
    bool recorded;
  };
  // A copy through a local leads back to the same table, so `fill(c)` is recorded under t.
  // Positional values, a class annotation or a write under an unknown key rule a table out, while
  // an append through `#t + 1` does not.
  const Case cases[] = {
      {"a plain table", "local t = {}\nfill(t)\n", true},
      {"through a local copy", "local t = {}\nlocal c = t\nfill(c)\n", true},
      {"with positional values", "local t = {1, 2}\nfill(t)\n", false},
      {"a class", "---@class Named\nlocal t = {}\nfill(t)\n", false},
      {"keyed elsewhere in the file", "local k = ...\nlocal t = {}\nt[k] = 1\nfill(t)\n", false},
      {"appended to", "local t = {}\nt[#t + 1] = 1\nfill(t)\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Resolved r = build_only(c.source);
    index_calls(r);
    const TableIndex t = passed_table_of(r, "t");
    const auto& calls = r.ctx.resolve_state.stores_into_calls;
    EXPECT_EQ(calls.contains(t), c.recorded);
    // Both maps must agree: a table that is left out leaves no target for its argument either.
    EXPECT_EQ(r.ctx.resolve_state.stores_into_targets.size(), c.recorded ? 1u : 0u);
    if (c.recorded) {
      EXPECT_EQ(calls.at(t), (std::vector<CallArgPosition>{{calls_of(r).back(), 0}}));
    }
  }
}

TEST(TablesPassedToCalls, PositionsFollowCallThenArgumentOrder) {
  // Argument positions count from zero, and the literal 1 takes position 0 of the first call. So a
  // is at 1 and b at 2 there, and a is at 0 in the second call.
  Resolved r = build_only("local a = {}\nlocal b = {}\nfill(1, a, b)\nfill(a)\n");
  index_calls(r);
  const std::vector<ExprId> calls = calls_of(r);
  ASSERT_EQ(calls.size(), 2u);
  const auto& map = r.ctx.resolve_state.stores_into_calls;
  EXPECT_EQ(map.at(passed_table_of(r, "a")), (std::vector<CallArgPosition>{{calls[0], 1}, {calls[1], 0}}));
  EXPECT_EQ(map.at(passed_table_of(r, "b")), (std::vector<CallArgPosition>{{calls[0], 2}}));
  // Each recorded argument answers the argument-shape queries with its call position.
  const auto* first = r.ctx.expr(calls[0]).as<Expr::Call>();
  ASSERT_TRUE(first);
  EXPECT_EQ(resolve::stores_into_target_of(r.ctx, first->args[2]), (IterationCall{calls[0], 2}));
  // The literal 1 is an argument of a recorded call but holds no table, so it has no target.
  EXPECT_EQ(resolve::stores_into_target_of(r.ctx, first->args[0]), std::nullopt);
}

// One possible class table spoils the whole argument: m may be t or n, so `fill(m)` records
// nothing, not even for t. p may be t or the fresh `{}`, both plain, so `fill(p)` records two
// tables but only one target.
TEST(TablesPassedToCalls, AnArgumentThatMayBeANamedTableRecordsNothing) {
  Resolved r = build_only(
      "---@class Named\nlocal n = {}\nlocal t = {}\nlocal m = t or n\nfill(m)\nlocal p = t or {}\nfill(p)\n");
  index_calls(r);
  // Two plain tables are both recorded at the one position.
  const auto& calls = r.ctx.resolve_state.stores_into_calls;
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_TRUE(calls.contains(passed_table_of(r, "t")));
  EXPECT_FALSE(calls.contains(passed_table_of(r, "n")));
  EXPECT_EQ(r.ctx.resolve_state.stores_into_targets.size(), 1u);
}

// A shared class `Bag` whose refinable field `items` has the given type.
struct BagStore {
  TestStoreBuilder builder;
  TableIndex bag;
  ExprId items_value;
  // `open`: the field holds a store table, open when `open` is true.
  explicit BagStore(std::optional<ValueType> type, bool indexed = false, bool documented = false,
                    std::optional<bool> open = std::nullopt) {
    // Three states: left unset, the given type stands; true or false replaces it with a table that
    // has an id in the store and that open_shape.
    if (open) {
      TableInfo held;
      held.open_shape = *open;
      type = ValueType::table(builder.table(std::move(held)));
    }
    items_value = builder.expr(Expr::Constant{ValueType::any()});
    FieldInfo items;
    items.value_expr = items_value;
    items.ty = std::move(type);
    items.weak = true;
    if (documented) items.description = "Things in the bag.";
    TableInfo info;
    info.fields.insert_or_assign("items", items);
    bag = builder.class_table("Bag", std::move(info));
    builder.global("Bag", {ValueType::table(bag)});
    // Marks the field's value expression as indexed, which is enough to have the argument recorded
    // even when the field has no type.
    if (indexed) builder.fields().indexed_value_exprs.write().insert(items_value);
  }
};

TEST(TablesPassedToCalls, AnOpenSharedFieldRecordsOnlyTheArgument) {
  struct Case {
    const char* name;
    BagStore store;
    bool recorded;
  };
  // The typed, undocumented field `items` is recorded when its table has no id or an open shape. A
  // description turns off a case that would otherwise be recorded, as the "documented" row shows
  // against the first one.
  Case cases[] = {
      {"a table without id", BagStore(ValueType::table()), true},
      {"an indexed value", BagStore(std::nullopt, true), true},
      {"no type", BagStore(std::nullopt), false},
      {"not a table", BagStore(ValueType::string()), false},
      {"documented", BagStore(ValueType::table(), false, true), false},
      {"an open store table", BagStore(std::nullopt, false, false, true), true},
      {"a closed store table", BagStore(std::nullopt, false, false, false), false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Resolved r = build_only("fill(Bag.items)\n", ResolveSetup{.store = c.store.builder.build()});
    index_calls(r);
    // The table belongs to the shared store, so no table of this file is entered, even in the
    // cases where the argument itself gets a target.
    EXPECT_TRUE(r.ctx.resolve_state.stores_into_calls.empty());
    EXPECT_EQ(r.ctx.resolve_state.stores_into_targets.size(), c.recorded ? 1u : 0u);
  }
}

TEST(TablesPassedToCalls, TheMapsAreBuiltOnceAtSetUp) {
  // The second call sits in a function that nothing calls, so its table is found only if function
  // bodies are indexed too.
  const char* source = "local t = {}\nfill(t)\nlocal function later() local u = {} fill(u) end\n";
  Resolved set_up = build_only(source);
  resolve::set_up_resolution(set_up.ctx);
  Resolved resolved = resolve_source(source);
  // Equal maps after a full resolve show that the later stages neither add nor drop entries.
  EXPECT_EQ(resolved.ctx.resolve_state.stores_into_calls, set_up.ctx.resolve_state.stores_into_calls);
  EXPECT_EQ(resolved.ctx.resolve_state.stores_into_targets, set_up.ctx.resolve_state.stores_into_targets);
  // Keeps the comparisons above from passing on two empty maps: t and u must both be there.
  EXPECT_EQ(set_up.ctx.resolve_state.stores_into_calls.size(), 2u);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
