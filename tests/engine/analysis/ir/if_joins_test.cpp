// The joins after an if-chain: symbol merges with and without `else`, correlated
// groups, views from branch facts, reassignment barriers, loop re-pointing, and the
// version-log index of branch assignments against a plain scan.
#include <gtest/gtest.h>

#include "branch_fixture.hpp"
#include "engine/analysis/ir/branch_assignments.hpp"
#include "engine/analysis/ir/if_joins.hpp"
#include "engine/analysis/ir/dump_ir.hpp"
#include "expr_printer.hpp"
#include "platform/text_sink.hpp"

namespace orvane::engine::analysis::testing {
namespace {

TEST(IfJoin, MergesWithAndWithoutElse) {
  struct Case {
    const char* source;
    const char* merged;
  };
  const Case cases[] = {
      // The branch value, then the value from before the chain.
      {"local x = 1\nif c then x = 2 end\n", "Merge[Ref(x@1),Ref(x@0)]"},
      // Both branches assign: no fall-through value. Branch frames are walked last
      // pushed first, so the else's version is made first; the merge keeps source order.
      {"local x = 1\nif c then x = 2 else x = 3 end\n", "Merge[Ref(x@2),Ref(x@1)]"},
      // A branch that does not assign contributes the value from before.
      {"local x = 1\nif c then x = 2 elseif d then y() else x = 3 end\n", "Merge[Ref(x@2),Ref(x@0),Ref(x@1)]"},
      // The last assignment of a branch counts.
      {"local x = 1\nif c then x = 2 x = 3 end\n", "Merge[Ref(x@2),Ref(x@0)]"},
      // A returning branch does not reach the join.
      {"local x = 1\nif c then x = 2 return elseif d then x = 3 end\n", "Merge[Ref(x@1),Ref(x@0)]"},
      {"local x = 1\nif c then x = 2 return else x = 3 end\n", "Merge[Ref(x@1)]"},
      // A do block lifts its last version into the branch.
      {"local x = 1\nif c then do x = 2 end end\n", "Merge[Ref(x@2),Ref(x@0)]"},
      // With `nil` assigned and no facts, the fall-through value stays plain.
      {"local x = 1\nif c then x = nil end\n", "Merge[Ref(x@1),Ref(x@0)]"},
  };
  for (const Case& c : cases) {
    Built b = walk_branches(c.source);
    EXPECT_EQ(newest_root_source(b.ctx, "x"), c.merged) << c.source;
    const SymbolVersion& joined = b.ctx.last_version(root_symbol(b.ctx, "x"));
    EXPECT_EQ(joined.scope, ScopeIndex(0)) << c.source;
    EXPECT_EQ(joined.def, b.ctx.version(root_symbol(b.ctx, "x"), 0).def) << c.source;
  }
}

TEST(IfJoin, NothingToMerge) {
  // Every path returns; a local of the branch; a nested repeat body (never lifted).
  for (const char* source : {"local x = 1\nif c then x = 2 return else x = 3 return end\n",
                             "if c then local x = 2 end\nlocal x = 1\n",
                             "local x = 1\nif c then repeat x = 2 until d end\n"}) {
    Built b = walk_branches(source);
    for (const SymbolVersion& v : b.ctx.symbol(root_symbol(b.ctx, "x")).versions)
      EXPECT_TRUE(!v.source || b.ctx.expr(*v.source).kind() != ExprKind::BranchMerge) << source;
  }
}

TEST(IfJoin, CorrelatedGroupsOnlyWithoutElse) {
  Built b = walk_branches("local x, y\nif a then x = 1 y = 1 elseif b then x = 2 y = 2 end\n");
  ASSERT_EQ(b.ctx.ir_state.correlated_groups.size(), 1u);
  EXPECT_EQ(b.ctx.ir_state.correlated_groups[0],
            (std::vector<SymbolIndex>{root_symbol(b.ctx, "x"), root_symbol(b.ctx, "y")}));
  Built with_else = walk_branches("local x, y\nif a then x = 1 y = 1 else x = 2 y = 2 end\n");
  EXPECT_TRUE(with_else.ctx.ir_state.correlated_groups.empty());
  Built partly = walk_branches("local x, y\nif a then x = 1 y = 1 elseif b then x = 2 end\n");
  EXPECT_TRUE(partly.ctx.ir_state.correlated_groups.empty());
}

TEST(IfJoin, BranchFactsAndFallThroughViews) {
  auto fake = std::make_shared<BranchNarrowing>();
  fake->condition_names_non_nil = true;
  // The elseif's condition makes x non-nil there; that branch does not assign x.
  Built b = walk_branches("local x = f()\nif c then x = 1 elseif x then g() end\n", fake);
  EXPECT_EQ(newest_root_source(b.ctx, "x"), "Merge[Ref(x@1),NonNil(Ref(x@0)),Ref(x@0)]");

  // The fall-through facts of the first condition's negation view the value before.
  fake->condition_names_non_nil = false;
  fake->negated = [](const AnalysisContext& ctx, const syntax::AstExpr&) {
    return std::vector<ir::NegatedFact>{{root_symbol(ctx, "x"), true}};
  };
  Built fall = walk_branches("local x = f()\nif not x then x = 1 end\n", fake);
  EXPECT_EQ(newest_root_source(fall.ctx, "x"), "Merge[Ref(x@1),Truthy(Ref(x@0))]");
}

// Type facts recorded at the branch scopes: a narrowing view in a branch that does not
// assign, excluded types wrapped around the fall-through value, first branch innermost.
TEST(IfJoin, TypeFactsOfBranches) {
  class Typed : public BranchNarrowing {
   public:
    void record_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex lookup,
                                ScopeIndex target, bool polarity) const override {
      if (!polarity) return;
      const SymbolIndex x = root_symbol(ctx, "x");
      const std::string text(condition.node().text());
      if (text == "s") ctx.facts.type_facts[target].insert_or_assign(x, core::ValueType::string());
      if (text == "n") ctx.facts.type_facts[target].insert_or_assign(x, core::ValueType::number());
      if (text == "s") ctx.facts.non_nil[target].insert(model::FactTarget::symbol(x));
      (void)lookup;
    }
  };
  auto fake = std::make_shared<Typed>();
  Built b = walk_branches("local x = f()\nif s then g() elseif n then x = 1 end\n", fake);
  EXPECT_EQ(newest_root_source(b.ctx, "x"),
            "Merge[Narrow(String(None),Ref(x@0)),Ref(x@1),Exclude(Number,Exclude(String(None),Ref(x@0)))]");
}

TEST(IfJoin, ReassignmentBarrierWhereTheSymbolWasFalsy) {
  auto fake = std::make_shared<BranchNarrowing>();
  class Falsy : public BranchNarrowing {
   public:
    void record_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex lookup,
                                ScopeIndex target, bool polarity) const override {
      BranchNarrowing::record_condition_facts(ctx, condition, lookup, target, polarity);
      if (std::string(condition.node().text()) == "mark") ctx.facts.falsy[ScopeIndex(0)].insert(root_symbol(ctx, "x"));
    }
  };
  const std::string source = "local x = f()\nif mark then x = 1 end\nif c then x = 2 end\n";
  Built b = walk_branches(source, std::make_shared<Falsy>());
  const auto& at_root = b.ctx.facts.reassignments.at(ScopeIndex(0));
  // The first chain's end: the smaller of the two offsets is kept.
  EXPECT_EQ(at_root.at(root_symbol(b.ctx, "x")), source.find("end") + 3);
  Built none = walk_branches(source, fake);
  EXPECT_TRUE(none.ctx.facts.reassignments.empty());
}

// Inside a loop body, reads that saw the value from before the loop see the merge;
// reads inside a function defined in the body do not.
TEST(IfJoin, LoopBodyReadsArePointedAtTheMerge) {
  const std::string source =
      "local x = 0\nwhile c do\n  print(x)\n  local function h() return x end\n  if d then x = 1 end\nend\n";
  Built b = walk_branches(source);
  const SymbolIndex x = root_symbol(b.ctx, "x");
  // Versions: 0 local, 1 the entry version of h's body (x is assigned after h in the
  // loop), 2 branch, 3 merge in the body, 4 loop join.
  ASSERT_EQ(b.ctx.symbol(x).versions.size(), 5u);
  // After the walk the entry version sees every value x takes in the loop.
  EXPECT_EQ(show(b.ctx, *b.ctx.version(x, 1).source), "Merge[Ref(x@0),Num(1)]");
  EXPECT_EQ(show(b.ctx, *b.ctx.version(x, 3).source), "Merge[Ref(x@2),Ref(x@0)]");
  const TextSize print_read = static_cast<TextSize>(source.find("print(x)") + 6);
  const TextSize function_read = static_cast<TextSize>(source.find("return x") + 7);
  std::optional<ExprId> print_ref;
  std::optional<ExprId> function_ref;
  for (const SymbolReference& r : b.ctx.symbol_references.references(x)) {
    if (r.offset == print_read) print_ref = r.expr;
    if (r.offset == function_read) function_ref = r.expr;
  }
  ASSERT_TRUE(print_ref && function_ref);
  EXPECT_EQ(show(b.ctx, *print_ref), "Ref(x@3)");
  EXPECT_EQ(b.ctx.name_versions.find(print_read), 3u);
  // The read inside h sees its body's entry version and is not re-pointed.
  EXPECT_EQ(show(b.ctx, *function_ref), "Ref(x@1)");
  // Outside a loop nothing is re-pointed.
  Built plain = walk_branches("local x = 0\nprint(x)\nif d then x = 1 end\n");
  EXPECT_EQ(show(plain.ctx, plain.ctx.symbol_references.references(root_symbol(plain.ctx, "x")).front().expr), "Ref(x@0)");
}

// `t = t` in a branch of a loop body: the read is re-pointed to the merge its own
// assignment feeds, so the graph holds a cycle; the build ends and repeats exactly.
TEST(IfJoin, RepointingMayMakeCyclesAndBuildsRepeat) {
  const char* source = "local t = {}\nwhile c do if d then t = t end end\nprint(t)\n";
  Built first = walk_branches(source);
  Built second = walk_branches(source);
  const SymbolIndex t = root_symbol(first.ctx, "t");
  EXPECT_EQ(show(first.ctx, *first.ctx.version(t, 1).source), "Ref(t@2)");
  EXPECT_EQ(show(first.ctx, *first.ctx.version(t, 2).source), "Merge[Ref(t@1),Ref(t@0)]");
  platform::StringSink a;
  platform::StringSink b;
  ir::dump_ir(first.ctx, a);
  ir::dump_ir(second.ctx, b);
  EXPECT_EQ(a.text(), b.text());
  EXPECT_FALSE(a.text().empty());
}

// Merges are made in symbol-id order, whatever order the branch assigned in.
TEST(IfJoin, SymbolsInIdOrder) {
  Built b = walk_branches("local a, b\nif c then b = 1 a = 1 end\n");
  const SymbolIndex a = root_symbol(b.ctx, "a");
  const SymbolIndex bb = root_symbol(b.ctx, "b");
  ASSERT_LT(a, bb);
  EXPECT_LT(b.ctx.last_version(a).order, b.ctx.last_version(bb).order);
  EXPECT_LT(*b.ctx.last_version(a).source, *b.ctx.last_version(bb).source);
}

// The branch assignments read from the per-scope version logs equal a scan of every
// symbol and version, at every join of a mixed fixture.
TEST(IfJoin, VersionLogAgreesWithAPlainScan) {
  ir::WalkSteps steps = branch_steps();
  int joins = 0;
  steps.join_if = [&joins](AnalysisContext& ctx, const ir::WalkState& walk, const ir::IfRecord& record) {
    EXPECT_EQ(ir::branch_assignments(ctx, record.branch_scopes),
              ir::branch_assignments_by_scan(ctx, record.branch_scopes));
    ++joins;
    ir::join_if_chain(ctx, walk, record);
  };
  const char* source =
      "local a, b, c = 1, 2, 3\n"
      "if p then a = 1 b = 2 do c = 4 end local d = 5 d = 6 elseif q then b = 3 else a = 0 end\n"
      "while w do if p then a = a + 1 if q then b = 1 else c = 2 end end end\n"
      "local function f() if p then a = 9 return end c = 1 end\n"
      "if p then g = 1 else g = 2 end\n";
  build(source, TestStoreBuilder().build(), {}, {.walk = &steps});
  EXPECT_EQ(joins, 4);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
