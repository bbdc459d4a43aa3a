// The IR build entry: the context it sets up from the options and the store, and
// equal contexts for equal texts.
#include <gtest/gtest.h>

#include "engine/analysis/ir/dump_ir.hpp"
#include "expr_printer.hpp"
#include "ir_fixture.hpp"
#include "stand_in_handlers.hpp"

namespace orvane::engine::analysis::testing {
namespace {

// Builds contexts with `build` and reads their fields directly. The setup tests pass an empty
// text, so what they find in the context comes from the options, the store or the build's own
// starting values. The determinism tests build one text twice and compare the results with each
// other instead of with pinned output, so they hold when the IR's form changes but fail when its
// order depends on the run.
TEST(BuildIr, EmptyFileHasTheRootScopeAndTheStoreGlobalTable) {
  Built b = build("");
  ASSERT_EQ(b.ctx.scopes.size(), 1u);
  EXPECT_FALSE(b.ctx.scope(ScopeIndex(0)).parent);
  EXPECT_EQ(b.ctx.scope(ScopeIndex(0)).version_mark, 0u);
  // The root scope holds mark 0 and the counter already stands past it, so an order number handed
  // out next is greater than the root's mark.
  EXPECT_EQ(b.ctx.next_version_order, 1u);
  // An empty text declares no table, so this index has to come from the default store.
  EXPECT_EQ(b.ctx.global_table, TableIndex(GLOBAL_ID_BASE));
}

TEST(BuildIr, StoreWithoutATableForGlobalsLeavesItAbsent) {
  TestStoreBuilder builder;
  // The symbol for the globals stays in the store, but its latest version now resolves to a
  // number. The context must then hold no index at all, not one that leads to something other than
  // a table.
  builder.symbol_at(SymbolIndex(GLOBAL_ID_BASE)).versions.back().resolved = core::ValueType::number();
  Built b = build("", builder.build());
  EXPECT_FALSE(b.ctx.global_table);
}

TEST(BuildIr, OptionsReachTheContext) {
  ir::AnalysisOptions options;
  // An index other than the global table's `GLOBAL_ID_BASE`, so mixing up the two table fields
  // would show.
  options.addon_namespace = TableIndex(GLOBAL_ID_BASE + 3);
  options.read_globals = std::make_shared<const config::GlobalNameSet>(config::GlobalNameSet::from_names({"A"}));
  options.addon_name = "Addon";
  options.file_path = ir::FilePath{"/w/a.lua", 0};
  options.framexml = false;
  options.allow_slash_commands = false;
  options.backward_param_types = false;
  options.correlated_return_overloads = false;
  options.implicit_protected_prefix = true;
  options.file_flavors = core::FlavorSet::retail();
  options.flavors = core::FlavorSet::classic();
  Built b = build("", TestStoreBuilder().build(), options);
  EXPECT_EQ(b.ctx.addon_table, options.addon_namespace);
  EXPECT_TRUE(b.ctx.read_globals->matches("A"));
  // `write_globals` and `allow_binding_globals` are not set above and must keep their defaults; a
  // value copied from the neighbouring option would make this non-null or the other false.
  EXPECT_FALSE(b.ctx.write_globals);
  EXPECT_EQ(b.ctx.addon_name, "Addon");
  EXPECT_EQ(b.ctx.current_path, "/w/a.lua");
  EXPECT_FALSE(b.ctx.frame_xml);
  EXPECT_FALSE(b.ctx.allow_slash_commands);
  EXPECT_TRUE(b.ctx.allow_binding_globals);
  EXPECT_FALSE(b.ctx.ir_state.backward_param_types);
  EXPECT_FALSE(b.ctx.ir_state.correlated_return_overloads);
  EXPECT_TRUE(b.ctx.implicit_protected_prefix);
  // The file's flavors and the configured ones are given different sets, so swapping them fails.
  EXPECT_EQ(b.ctx.file_flavors, core::FlavorSet::retail());
  EXPECT_EQ(b.ctx.configured_flavors, core::FlavorSet::classic());
}

// The dependency set hashes with keys taken from the text: equal texts, equal order.
TEST(BuildIr, DependencySetIsKeyedByTheText) {
  Built a = build("x = 1");
  Built b = build("x = 1");
  Built c = build("x = 2");
  EXPECT_EQ(a.ctx.resolve.dependency_files.hash_function().key0, b.ctx.resolve.dependency_files.hash_function().key0);
  EXPECT_NE(a.ctx.resolve.dependency_files.hash_function().key0, c.ctx.resolve.dependency_files.hash_function().key0);
  // The second key is a constant: a random one would change the set's order from run to run even
  // for equal texts.
  EXPECT_EQ(a.ctx.resolve.dependency_files.hash_function().key1, 0u);
}

TEST(BuildIr, TwoBuildsOfOneTextAreEqual) {
  // Mixes a class annotation, a closure inside a table, a `while` that reassigns the name it
  // tests, a generic `for`, and a `repeat` whose condition reads a local of its body.
  const std::string source =
      "---@class Point\n---@field x number\nlocal P = {}\n"
      "local a, b = 1, {k = function() return a end}\n"
      "while a do a = a and b.k() or 2 end\n"
      "for i, v in pairs(b) do local c = v[i] end\n"
      "repeat local d = select(2, ...) until d.x\n";
  // A named local because the hooks keep its address, which must stay valid through both builds.
  const ir::WalkSteps steps = stand_in_steps();
  Built first = build(source, TestStoreBuilder().build(), {}, {.walk = &steps});
  Built second = build(source, TestStoreBuilder().build(), {}, {.walk = &steps});
  EXPECT_EQ(dump_text(first.ctx), dump_text(second.ctx));
  EXPECT_EQ(appended(first.ctx), appended(second.ctx));
  // These compare the stored values themselves, so a difference that the printed forms above leave
  // out would still fail.
  EXPECT_TRUE(first.ctx.symbols == second.ctx.symbols);
  EXPECT_TRUE(first.ctx.tables == second.ctx.tables);
  EXPECT_TRUE(first.ctx.scope_ranges == second.ctx.scope_ranges);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
