// Never-returning calls: all targets `---@noreturn`, the shadowing scan of the tested
// block, and the scope at a function end's call.
#include <gtest/gtest.h>

#include "branch_fixture.hpp"
#include "engine/analysis/ir/never_returns.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

struct Fixture {
  StoreRef store;
  FunctionIndex fails;
  FunctionIndex returns;
};

Fixture noreturn_store() {
  TestStoreBuilder store;
  Function fails;
  fails.noreturn = true;
  const FunctionIndex f = store.function(fails);
  const FunctionIndex r = store.function(Function{});
  return Fixture{store.build(), f, r};
}

std::shared_ptr<BranchNarrowing> targets(const Fixture& fx) {
  auto fake = std::make_shared<BranchNarrowing>();
  fake->call_targets = [fx](std::string_view root) {
    if (root == "error" || root == "Util") return std::vector<FunctionIndex>{fx.fails};
    if (root == "both") return std::vector<FunctionIndex>{fx.fails, fx.returns};
    if (root == "print") return std::vector<FunctionIndex>{fx.returns};
    return std::vector<FunctionIndex>{};
  };
  return fake;
}

// The last call node of the source (a call statement or a call inside one).
SyntaxNode last_call(const syntax::SyntaxTree& tree) {
  SyntaxNode found;
  for (const SyntaxNode node : tree.root().descendant_nodes())
    if (node.kind() == SyntaxKind::FunctionCall || node.kind() == SyntaxKind::MethodCall) found = node;
  return found;
}

TEST(NeverReturns, InTheTestedBlock) {
  const Fixture fx = noreturn_store();
  struct Case {
    const char* source;
    bool never;
  };
  const Case cases[] = {
      {"error('x')\n", true},
      {"Util.Fail()\n", true},
      {"print('x')\n", false},
      {"both()\n", false},
      {"unknown()\n", false},
      {"(error)('x')\n", false},
      // Shadowed before the call, in nested code too; not by the statement holding the call.
      {"local error = print\nerror('x')\n", false},
      {"local a, error = 1, 2\nerror('x')\n", false},
      {"do local function error() end end\nerror('x')\n", false},
      {"local error = error('x')\n", true},
      {"error('x')\nlocal error = print\n", true},
  };
  for (const Case& c : cases) {
    Built b = walk_branches(c.source, targets(fx), fx.store);
    const SyntaxNode call = last_call(*b.ctx.tree);
    EXPECT_EQ(ir::call_never_returns(b.ctx, ScopeIndex(0), b.ctx.tree->root())(call), c.never) << c.source;
    EXPECT_EQ(ir::call_never_returns(b.ctx, ScopeIndex(0), b.ctx.tree->root(), call), c.never) << c.source;
  }
  // At a function end no scan is made: the name at the call's scope decides.
  Built shadowed = walk_branches("local error = print\nerror('x')\n", targets(fx), fx.store);
  EXPECT_TRUE(ir::call_never_returns_at(shadowed.ctx)(last_call(*shadowed.ctx.tree)));
}

TEST(NeverReturns, ScopeAtTheCall) {
  const Fixture fx = noreturn_store();
  class ByScope : public BranchNarrowing {
   public:
    std::vector<FunctionIndex> guard_call_targets(const AnalysisData&, const SyntaxNode&,
                                                  ScopeIndex scope) const override {
      return scope == ScopeIndex(2) ? std::vector<FunctionIndex>{fails} : std::vector<FunctionIndex>{};
    }
    FunctionIndex fails;
  };
  auto fake = std::make_shared<ByScope>();
  fake->fails = fx.fails;
  Built b = walk_branches("error('x')\n", fake, fx.store);
  AnalysisContext& ctx = b.ctx;
  ctx.scopes.push_back(child_of_root());
  ctx.scopes.push_back(child_of_root());
  const SyntaxNode call = last_call(*ctx.tree);
  // Two equally narrow ranges hold the call: the later one wins.
  ctx.scope_ranges.push_back(ScopeRange{0, 5, ScopeIndex(1)});
  ctx.scope_ranges.push_back(ScopeRange{0, 5, ScopeIndex(2)});
  EXPECT_TRUE(ir::call_never_returns_at(ctx)(call));
  ctx.scope_ranges.push_back(ScopeRange{0, 5, ScopeIndex(1)});
  EXPECT_FALSE(ir::call_never_returns_at(ctx)(call));
  // No range holds the call.
  ctx.scope_ranges.clear();
  EXPECT_FALSE(ir::call_never_returns_at(ctx)(call));
}

// A branch ending in a never-returning call does not reach the join.
TEST(NeverReturns, BranchEndingInErrorLeavesTheJoin) {
  const Fixture fx = noreturn_store();
  Built b = walk_branches("local x = 1\nif c then x = 2 else x = 3 error('no') end\n", targets(fx), fx.store);
  EXPECT_EQ(newest_root_source(b.ctx, "x"), "Merge[Ref(x@2)]");
  Built shadowed = walk_branches("local x = 1\nif c then x = 2 else local error = print x = 3 error('no') end\n",
                                 targets(fx), fx.store);
  EXPECT_EQ(newest_root_source(shadowed.ctx, "x"), "Merge[Ref(x@2),Ref(x@1)]");
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
