// The statement walk: order of work over the frame stack, scope ranges, queued
// function bodies, the if-chain steps of a block, and its invariant stops.
#include <gtest/gtest.h>

#include "engine/analysis/ir/lowering.hpp"
#include "syntax/parser.hpp"
#include "engine/analysis/ir/walk_operations.hpp"
#include "engine/analysis/support/guarded.hpp"
#include "ir_fixture.hpp"
#include "stand_in_handlers.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

// Branches as blocks of their own, with the records of their joins.
void stand_in_if(ir::StatementSite& site) {
  const SyntaxNode node = site.statement.node();
  ir::IfRecord record;
  record.scope = site.scope;
  for (const SyntaxNode& branch : node.if_branches()) {
    const std::optional<SyntaxNode> block = branch.block();
    if (!block) continue;
    const ScopeIndex scope = site.ctx.open_scope(site.scope, false);
    record.branch_scopes.push_back(scope);
    site.walk.push_frame(site.function, site.method_owner, *block, scope, true);
  }
  site.walk.if_records.push_back(record);
  site.walk.after_if_records.push_back(ir::AfterIfRecord{node, site.scope, 0, 0, 0});
}

std::vector<std::string> walk_log(std::string_view source) {
  std::vector<std::string> log;
  ir::WalkSteps steps = stand_in_steps();
  steps.handler(syntax::Statement::Kind::If) = stand_in_if;
  const ir::WalkSteps recorded = recording(steps, log);
  build(source, TestStoreBuilder().build(), {}, {.walk = &recorded});
  return log;
}

TEST(Walk, NestedBlocksBeforeTheNextStatement) {
  EXPECT_EQ(walk_log("do a() end\nwhile c do b() end\nf()\n"),
            (std::vector<std::string>{"stmt do a", "stmt a", "stmt while c do b", "stmt b", "stmt f", "done"}));
}

TEST(Walk, QueuedBodiesRunAfterTheirStatement) {
  EXPECT_EQ(walk_log("g(function() h() end)\nk()\n"),
            (std::vector<std::string>{"stmt g", "stmt h", "end 0", "stmt k", "done"}));
  // Two bodies queued by one statement: the second is walked first.
  EXPECT_EQ(walk_log("g(function() a() end, function() b() end)\n"),
            (std::vector<std::string>{"stmt g", "stmt b", "end 1", "stmt a", "end 0", "done"}));
}

TEST(Walk, LocalFunctionBodyBeforeTheNextStatement) {
  EXPECT_EQ(walk_log("local function f() g() end\nh()\n"),
            (std::vector<std::string>{"stmt local function f", "stmt g", "end 0", "stmt h", "done"}));
}

TEST(Walk, IfChainStepsRunBeforeTheNextStatementAndAtTheBlockEnd) {
  EXPECT_EQ(walk_log("if a then x() elseif b then y() end\nz()\nif c then w() end\n"),
            (std::vector<std::string>{"stmt if a then x", "stmt y", "stmt x", "paths 0", "after-if 0", "join 0",
                                      "stmt z", "stmt if c then w", "stmt w", "paths 0", "after-if 0", "join 0",
                                      "done"}));
  // A chain that ends a function body is joined before the function ends.
  EXPECT_EQ(walk_log("local function f() if a then x() end end\n"),
            (std::vector<std::string>{"stmt local function f", "stmt if a then x", "stmt x", "paths 1", "after-if 1",
                                      "join 1", "end 0", "done"}));
}

// Pending chains of enclosing scopes wait below the inner ones: each is joined when its
// own scope is on top again, innermost first, and a turn of another scope leaves it alone.
TEST(Walk, NestedChainsJoinWhenTheirOwnScopeIsOnTop) {
  EXPECT_EQ(walk_log("if a then\n if b then x() end\n y()\n if c then w() end\nend\nz()\n"),
            (std::vector<std::string>{"stmt if a then", "stmt if b then x", "stmt x", "paths 1", "after-if 1",
                                      "join 1", "stmt y", "stmt if c then w", "stmt w", "paths 1", "after-if 1",
                                      "join 1", "paths 0", "after-if 0", "join 0", "stmt z", "done"}));
}

// A handler may leave records for a scope other than its own: they wait for that scope,
// which then does every one of its records, its own included.
TEST(Walk, RecordsForAnEnclosingScopeWaitForIt) {
  std::vector<std::string> log;
  ir::WalkSteps steps = stand_in_steps();
  steps.handler(syntax::Statement::Kind::If) = stand_in_if;
  steps.handler(syntax::Statement::Kind::Call) = [](ir::StatementSite& site) {
    if (site.statement.node().text().starts_with("late")) {
      site.walk.after_if_records.push_back(ir::AfterIfRecord{site.statement.node(), ScopeIndex(0), 0, 0, 0});
      ir::IfRecord record;
      record.scope = ScopeIndex(0);
      site.walk.if_records.push_back(record);
    }
  };
  const ir::WalkSteps recorded = recording(steps, log);
  build("if a then late() x() end\nz()\n", TestStoreBuilder().build(), {}, {.walk = &recorded});
  EXPECT_EQ(log, (std::vector<std::string>{"stmt if a then late", "stmt late", "stmt x", "paths 0", "paths 0",
                                           "after-if 0", "after-if 0", "join 0", "join 0", "stmt z", "done"}));
}

TEST(Walk, EmptyFileEntersTheRootBlockOnly) {
  std::vector<std::string> log;
  const ir::WalkSteps recorded = recording(stand_in_steps(), log);
  Built b = build("", TestStoreBuilder().build(), {}, {.walk = &recorded});
  EXPECT_EQ(log, (std::vector<std::string>{"done"}));
  ASSERT_EQ(b.ctx.scope_ranges.size(), 1u);
  EXPECT_EQ(b.ctx.scope_ranges[0].scope, ScopeIndex(0));
  EXPECT_EQ(b.ctx.scopes.size(), 1u);
}

TEST(Walk, BreakAndStrayExpressionsMakeNoStatements) {
  // `foo.bar` alone is an expression item: only its first name is lowered.
  std::vector<std::string> log;
  const ir::WalkSteps recorded = recording(stand_in_steps(), log);
  Built b = build("local foo\nwhile x do break end\nfoo.bar\n", TestStoreBuilder().build(), {}, {.walk = &recorded});
  EXPECT_EQ(log, (std::vector<std::string>{"stmt local foo", "stmt while x do break end", "done"}));
  ASSERT_FALSE(b.ctx.exprs.empty());
  EXPECT_TRUE(b.ctx.exprs[b.ctx.exprs.size() - 1].as<Expr::SymbolRef>());
}

TEST(Walk, ScopeRangesOfBlocksAndRepeatBodies) {
  Built b = build("repeat local done = step() until done\nrepeat until x\n", TestStoreBuilder().build(), {},
                  {.walk = nullptr});
  // Root, then each repeat body: the first reaches to the end of its condition,
  // the empty one starts at its condition.
  ASSERT_EQ(b.ctx.scope_ranges.size(), 3u);
  EXPECT_EQ(b.ctx.scope_ranges[1].start, 7u);
  EXPECT_EQ(b.ctx.scope_ranges[1].end, 37u);
  EXPECT_EQ(b.ctx.scope_ranges[2].start, 51u);
  EXPECT_EQ(b.ctx.scope_ranges[2].end, 52u);
}

// Facts a handler adds start at the end of its statement.
TEST(Walk, FactsOfAStatementStartAtItsEnd) {
  ir::WalkSteps steps = stand_in_steps();
  steps.handler(syntax::Statement::Kind::Call) = [](ir::StatementSite& site) {
    site.ctx.facts.non_nil[site.scope].insert(FactTarget::symbol(SymbolIndex(0)));
  };
  Built b = build("local x\nassert(x)\n", TestStoreBuilder().build(), {}, {.walk = &steps});
  const auto& starts = b.ctx.facts.fact_starts.at(ScopeIndex(0));
  EXPECT_EQ(starts.at(FactKey{ScopeFactKind::NonNil, FactTarget::symbol(SymbolIndex(0))}), 17u);
}

TEST(Walk, InvariantStops) {
  // A queued body that is not a block.
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse("x()"));
  AnalysisContext ctx = new_context(TestStoreBuilder().build(), tree);
  ctx.pending_bodies.push_back(PendingBody{ScopeIndex(0), 1, std::nullopt});
  ir::WalkState walk;
  EXPECT_EQ(stop_message([&] { ir::push_pending_blocks(ctx, walk); }), "pending_blocks should contain Block nodes");

  // A tree whose root is not a block.
  std::vector<syntax::NodeData> nodes(1);
  nodes[0].kind = SyntaxKind::Literal;
  nodes[0].start = 0;
  nodes[0].end = 1;
  nodes[0].children_len = 1;
  std::vector<syntax::TokenData> tokens{{0, 1, 0, SyntaxKind::Number}};
  auto odd = std::make_shared<const syntax::SyntaxTree>(
      std::string("1"), nodes, tokens, std::vector<syntax::ChildEntry>{{0, syntax::ChildEntry::kToken}},
      std::vector<syntax::SyntaxError>{});
  EXPECT_EQ(stop_message([&] { return ir::build_ir(odd, TestStoreBuilder().build(), {}); }),
            "everything starts with a block");
}

// The parser leaves blocks past its depth limit unanalysed; every block it keeps is walked.
TEST(Walk, TenThousandNestedDoBlocks) {
  std::string source;
  for (int i = 0; i < 10000; ++i) source += "do local x = 1 x = 2 ";
  for (int i = 0; i < 10000; ++i) source += "end ";
  const ir::WalkSteps steps = stand_in_steps();
  Built b = build(source, TestStoreBuilder().build(), {}, {.walk = &steps});
  std::size_t do_blocks = 0;
  for (syntax::SyntaxNode node : b.ctx.tree->root().descendant_nodes())
    if (node.kind() == SyntaxKind::DoBlock && node.block()) ++do_blocks;
  EXPECT_GT(do_blocks, 100u);
  EXPECT_EQ(b.ctx.scopes.size(), do_blocks + 1);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
