// Loops and do blocks: header values, loop variables, conditions, while joins with
// their exit facts, until conditions in the body's scope, closing do and for scopes.
#include <gtest/gtest.h>

#include "engine/analysis/ir/walk_operations.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/versions.hpp"
#include "expr_printer.hpp"
#include "fake_narrowing.hpp"
#include "ir_fixture.hpp"
#include "stand_in_handlers.hpp"
#include "symbol_lookup.hpp"

namespace orvane::engine::analysis::testing {
namespace {

Built walk_with_hooks(std::string_view source, std::shared_ptr<const ir::NarrowingHooks> hooks = nullptr) {
  // The hooks receive the address of this table, so it is static and stays valid after the
  // function returns.
  static const ir::WalkSteps steps = stand_in_steps();
  return build(source, TestStoreBuilder().build(), {}, {.narrowing = std::move(hooks), .walk = &steps});
}

TEST(Loops, WhileJoinsBodyValuesWithTheValueBefore) {
  Built b = walk_with_hooks("local n = 0\nwhile n < 10 do n = n + 1 local inner = 1 end\n");
  // Version 0 is the value before the loop and version 1 the body's assignment. The body may run
  // zero times, so version 2 has to merge both.
  EXPECT_EQ(newest_root_source(b.ctx, "n"), "Merge[Ref(n@0),Ref(n@1)]");
  const SymbolVersion& joined = b.ctx.last_version(root_symbol(b.ctx, "n"));
  // The merge belongs to the scope around the loop, where code after it looks, and it keeps the
  // definition of the original declaration.
  EXPECT_EQ(joined.scope, ScopeIndex(0));
  EXPECT_EQ(joined.def, b.ctx.version(root_symbol(b.ctx, "n"), 0).def);
  ASSERT_EQ(b.ctx.ir.conditions.size(), 1u);
  EXPECT_EQ(b.ctx.ir.conditions[0].kind, 1u);
  // The condition is recorded under the body's scope, not under the file scope the loop stands in.
  EXPECT_EQ(b.ctx.ir.conditions[0].scope, ScopeIndex(1));
  EXPECT_EQ(b.ctx.ir.conditions[0].flag_a, 1u);
  // The body scope is a loop scope.
  EXPECT_TRUE(b.ctx.scope(ScopeIndex(1)).is_loop);
}

TEST(Loops, WhileWithoutJoin) {
  // No join follows an endless `while true`, a break directly in the body, or a break nested in an
  // `if`.
  for (const char* source : {"local n = 0\nwhile true do n = 1 end\n", "local n = 0\nwhile c do n = 1 break end\n",
                             "local n = 0\nwhile c do n = 1 if d then break end end\n"}) {
    Built b = walk_with_hooks(source);
    // The two versions are the initial value and the body's assignment; a join would have added a
    // third.
    EXPECT_EQ(b.ctx.symbol(root_symbol(b.ctx, "n")).versions.size(), 2u) << source;
  }
  // A break of a nested loop does not leave the outer one.
  Built nested = walk_with_hooks("local n = 0\nwhile c do n = 1 for i = 1, 2 do break end end\n");
  // This break ends only the inner `for`, so the outer loop is joined as usual.
  EXPECT_EQ(newest_root_source(nested.ctx, "n"), "Merge[Ref(n@0),Ref(n@1)]");
}

// Exit facts view the version visible in the outer scope: after the body assigned the
// symbol, that is the body's version, not the value from before the loop.
TEST(Loops, ExitFactsViewTheVisibleVersion) {
  auto fake = std::make_shared<FakeNarrowing>();
  // The facts are fixed by hand, whatever the condition says. The flag selects the view: false
  // gives NonNil here, true gives Truthy in the second half.
  fake->exit_facts = [](const AnalysisContext& ctx, const syntax::AstExpr&) {
    return std::vector<ir::NegatedFact>{{root_symbol(ctx, "x"), false}};
  };
  Built b = walk_with_hooks("local x\nwhile x == nil do x = f() end\n", fake);
  // The exit fact's view is the newest version, in the place where a merge would otherwise stand.
  EXPECT_EQ(newest_root_source(b.ctx, "x"), "NonNil(Ref(x@1))");
  // The fake is shared with the hooks, so replacing its function changes what the next build is
  // given.
  fake->exit_facts = [](const AnalysisContext& ctx, const syntax::AstExpr&) {
    return std::vector<ir::NegatedFact>{{root_symbol(ctx, "done"), true}};
  };
  Built truthy = walk_with_hooks("local done\nwhile not done do done = step() end\n", fake);
  EXPECT_EQ(newest_root_source(truthy.ctx, "done"), "Truthy(Ref(done@1))");
}

TEST(Loops, RepeatConditionSeesTheBodyLocals) {
  Built b = walk_with_hooks("repeat local y = g() until y\n");
  ASSERT_EQ(b.ctx.ir.conditions.size(), 1u);
  const ConditionRecord& c = b.ctx.ir.conditions[0];
  EXPECT_EQ(c.kind, 1u);
  // `until` is evaluated in the body's scope, so y, which is local to the body, resolves to its
  // version there.
  EXPECT_EQ(c.scope, ScopeIndex(1));
  EXPECT_EQ((std::pair{c.flag_a, c.flag_b}), (std::pair<std::uint8_t, std::uint8_t>{1, 0}));
  EXPECT_EQ(show(b.ctx, c.expr), "Ref(y@0)");
  // A repeat body is never joined.
  Built assigned = walk_with_hooks("local x = 0\nrepeat x = 1 until c\n");
  // A repeat body runs at least once. The versions are the initial value and the body's
  // assignment, with no merge after them.
  EXPECT_EQ(assigned.ctx.symbol(root_symbol(assigned.ctx, "x")).versions.size(), 2u);
}

TEST(Loops, DoAndForScopesCloseIntoTheirParent) {
  Built d = walk_with_hooks("local x = 0\ndo x = 1 x = 2 end\n");
  EXPECT_EQ(newest_root_source(d.ctx, "x"), "Ref(x@2)");
  // Versions 0 to 2 are the three written values; version 3 is the closing copy in the parent
  // scope, and it refers to the last assignment only.
  EXPECT_EQ(d.ctx.symbol(root_symbol(d.ctx, "x")).versions.size(), 4u);
  Built f = walk_with_hooks("local x = 0\nfor i = 1, 3 do x = i end\n");
  EXPECT_EQ(newest_root_source(f.ctx, "x"), "Ref(x@1)");
  // Nothing assigned, nothing closed.
  Built quiet = walk_with_hooks("local x = 0\ndo local y = x end\n");
  // Reading x inside the block, or declaring y there, makes no closing version of x.
  EXPECT_EQ(quiet.ctx.symbol(root_symbol(quiet.ctx, "x")).versions.size(), 1u);
}

TEST(Loops, NumericForBoundsAndVariable) {
  Built b = walk_with_hooks("for i = 10, 1 do end\n");
  // Both bounds are recorded even though a loop from 10 to 1 never runs. Offsets 8 to 10 cover the
  // text `10`, and the limit starts at 12.
  ASSERT_EQ(b.ctx.ir.numeric_for_bounds.size(), 2u);
  EXPECT_EQ(b.ctx.ir.numeric_for_bounds[0].start, 8u);
  EXPECT_EQ(b.ctx.ir.numeric_for_bounds[0].end, 10u);
  EXPECT_EQ(b.ctx.ir.numeric_for_bounds[1].start, 12u);
  // The loop variable lives in the loop's scope and has to be looked up from there, not from the
  // root.
  const SymbolIndex i = *lookup_name(b.ctx, SymbolNameRef::name("i"), ScopeIndex(1));
  // The variable is known as some number, not as the literal it starts from.
  EXPECT_EQ(show(b.ctx, *b.ctx.version(i, 0).source), "Const(Number)");
  // The variable's scope covers the whole statement.
  EXPECT_EQ(b.ctx.scope_ranges[1].start, 0u);
  EXPECT_EQ(b.ctx.scope_ranges[1].scope, ScopeIndex(1));
}

TEST(Loops, GenericForVariablesAreResultsOfTheIterator) {
  Built b = walk_with_hooks("local t\nfor k, v in pairs(t) do end\nfor a, b in next, t do end\n");
  const SymbolIndex k = *lookup_name(b.ctx, SymbolNameRef::name("k"), ScopeIndex(1));
  const SymbolIndex v = *lookup_name(b.ctx, SymbolNameRef::name("v"), ScopeIndex(1));
  // k and v are results 0 and 1 of calling what `pairs(t)` returned, so the inner call is the
  // iterator.
  EXPECT_EQ(show(b.ctx, *b.ctx.version(k, 0).source), "CallRet(Call(?;Ref(t@0)),0)");
  EXPECT_EQ(show(b.ctx, *b.ctx.version(v, 0).source), "CallRet(Call(?;Ref(t@0)),1)");
  // The second loop opens scope 2, as scope 1 went to the first.
  const SymbolIndex second = *lookup_name(b.ctx, SymbolNameRef::name("b"), ScopeIndex(2));
  // In `in next, t` the iterator is given directly, so the result belongs to `next` itself and t
  // is passed along as its argument.
  EXPECT_EQ(show(b.ctx, *b.ctx.version(second, 0).source), "CallRet(?,1,Ref(t@0))");
}

// The version log answers what a scan over every symbol answers.
TEST(Loops, VersionLogAgreesWithAScanOfEverySymbol) {
  std::string source = "local a, b, c = 1, 2, 3\n";
  for (int i = 0; i < 30; ++i) {
    // The blocks are left open here and closed together below, so they nest thirty deep. Each
    // level assigns to symbols of the outermost scope, with extra loops at every third, fifth and
    // seventh step.
    source += "do a = " + std::to_string(i) + " local d = a ";
    if (i % 3 == 0) source += "b = a ";
    if (i % 5 == 0) source += "for j = 1, 2 do c = j a = j end ";
    if (i % 7 == 0) source += "while x do b = 1 c = 2 end ";
  }
  for (int i = 0; i < 30; ++i) source += "end ";
  Built b = walk_with_hooks(source, std::make_shared<FakeNarrowing>());
  const AnalysisContext& ctx = b.ctx;
  for (std::size_t s = 0; s < ctx.scopes.size(); ++s) {
    const ScopeIndex scope(s);
    std::vector<model::VersionKey> scanned;
    // Symbols are visited in index order and the vectors are compared element by element, so the
    // log must answer in the same order.
    for (std::size_t id = 0; id < ctx.symbols.size(); ++id) {
      const SymbolIndex symbol(id);
      // Only assignments to symbols from other scopes count; a scope's own locals, like d, are
      // left out.
      if (ctx.symbol(symbol).scope == scope) continue;
      std::optional<std::uint64_t> last;
      const auto& versions = ctx.symbol(symbol).versions;
      // Versions run upward, so the last match stays. Refinements are skipped because they narrow
      // a value and do not assign one.
      for (std::uint64_t v = 0; v < versions.size(); ++v)
        if (versions[v].scope == scope && !version_is_refinement(ctx, symbol, v)) last = v;
      if (last) scanned.emplace_back(symbol, *last);
    }
    EXPECT_EQ(ir::last_assignments_in(ctx, scope), scanned) << "scope " << s;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
