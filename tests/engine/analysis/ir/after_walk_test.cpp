// After the walk: entry versions of captured locals widened into merges of the values
// a closure may see; queued store links drained.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/analysis/ir/after_walk.hpp"
#include "engine/analysis/ir/lower_bound_near.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "expr_printer.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;

// A closure with body `scope` (starting at `start`) entered while `outer` of `x` was visible:
// the entry version and its reference, as the capture pass leaves them.
ExprId enter(ContextBuilder& b, SymbolIndex x, std::uint64_t outer, ScopeIndex scope, TextSize start) {
  AnalysisContext& ctx = b.ctx();
  ctx.ir_state.set_body_start(scope, start);
  const ExprId ref = b.ref(x, outer);
  const std::uint64_t entry = b.assign(x, scope, ref, DefNode{start, start + 1, std::nullopt});
  ctx.synthetic_versions.insert({x, entry});
  ctx.ir_state.entry_version_sources.push_back(EntryVersionRecord{x, entry, EntryVersionSource{outer, ref, scope, false}});
  return ref;
}

// The flag the merges left on the entry version `version` of `x`.
bool entry_flag(const AnalysisContext& ctx, SymbolIndex x, std::uint64_t version) {
  for (const EntryVersionRecord& r : ctx.ir_state.entry_version_sources)
    if (r.symbol == x && r.version == version) return r.source.flag;
  ADD_FAILURE() << "no entry version " << version;
  return false;
}

DefNode at(TextSize start, TextSize end) { return DefNode{start, end, std::nullopt}; }

// local x = 1; local function f() return x end; x = 2
TEST(AfterWalk, LaterAssignmentJoinsTheEntryValue) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root(), b.constant(ValueType::number()), at(0, 11));
  const ScopeIndex body = b.scope(b.root());
  const ExprId entry = enter(b, x, 0, body, 12);
  b.assign(x, b.root(), b.constant(ValueType::string()), at(50, 55));
  ir::after_walk(b.ctx());
  EXPECT_EQ(show(b.ctx(), entry), "Merge[Ref(x@0),Const(String(None))]");
  EXPECT_TRUE(b.ctx().merge_exprs.contains(entry));
  EXPECT_FALSE(entry_flag(b.ctx(), x, 1));
}

// local x; local function f() return x end; x = 2
TEST(AfterWalk, UnsetDeclarationLeavesOnlyTheAssignments) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root(), std::nullopt, at(0, 7));
  const ScopeIndex body = b.scope(b.root());
  const ExprId entry = enter(b, x, 0, body, 8);
  b.assign(x, b.root(), b.constant(ValueType::string()), at(50, 55));
  ir::after_walk(b.ctx());
  EXPECT_EQ(show(b.ctx(), entry), "Merge[Const(String(None))]");
  EXPECT_TRUE(entry_flag(b.ctx(), x, 1));
}

// x = function() return x end: the assignment that holds the function's start is taken only
// when the closure starts from an unset declaration.
TEST(AfterWalk, AssignmentHoldingTheFunction) {
  for (const bool unset : {false, true}) {
    ContextBuilder b;
    const std::optional<ExprId> init = unset ? std::nullopt : std::optional(b.constant(ValueType::number()));
    const SymbolIndex x = b.local("x", b.root(), init, at(0, 11));
    const ScopeIndex body = b.scope(b.root());
    const ExprId entry = enter(b, x, 0, body, 16);
    b.assign(x, b.root(), b.constant(ValueType::function()), at(12, 40));
    ir::after_walk(b.ctx());
    EXPECT_EQ(show(b.ctx(), entry), unset ? "Merge[Const(Function(None))]" : "Ref(x@0)") << unset;
    EXPECT_TRUE(b.ctx().merge_exprs.contains(entry) == unset);
  }
}

// Before the function, in its own function: earlier assignments are not seen.
TEST(AfterWalk, EarlierAssignmentsOfTheSameFunctionAreNotTaken) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root(), b.constant(ValueType::number()), at(0, 11));
  b.assign(x, b.root(), b.constant(ValueType::string()), at(12, 17));
  const ScopeIndex body = b.scope(b.root());
  const ExprId entry = enter(b, x, 1, body, 20);
  ir::after_walk(b.ctx());
  EXPECT_EQ(show(b.ctx(), entry), "Ref(x@1)");
  EXPECT_TRUE(b.ctx().merge_exprs.empty());
}

// A nested closure refers to the enclosing entry version, inherits its flag and sees the later value.
TEST(AfterWalk, NestedClosureAfterItsEnclosingOne) {
  for (const bool unset : {false, true}) {
    ContextBuilder b;
    const std::optional<ExprId> init = unset ? std::nullopt : std::optional(b.constant(ValueType::number()));
    const SymbolIndex x = b.local("x", b.root(), init, at(0, 11));
    const ScopeIndex f = b.scope(b.root());
    const ExprId outer = enter(b, x, 0, f, 12);
    const ScopeIndex g = b.scope(f);
    const ExprId inner = enter(b, x, 1, g, 30);
    b.assign(x, b.root(), b.constant(ValueType::string()), at(60, 65));
    ir::after_walk(b.ctx());
    EXPECT_EQ(show(b.ctx(), outer), unset ? "Merge[Const(String(None))]" : "Merge[Ref(x@0),Const(String(None))]");
    EXPECT_EQ(show(b.ctx(), inner), unset ? "Merge[Const(String(None))]" : "Merge[Ref(x@1),Const(String(None))]");
    EXPECT_EQ(entry_flag(b.ctx(), x, 2), unset);
  }
}

// local x = 1; local function f() return x end; local x = 2; x = 3
TEST(AfterWalk, RedeclarationEndsTheRange) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root(), b.constant(ValueType::number()), at(0, 11));
  const ScopeIndex body = b.scope(b.root());
  const ExprId entry = enter(b, x, 0, body, 12);
  const std::uint64_t redeclared = b.assign(x, b.root(), b.constant(ValueType::string()), at(40, 51));
  b.ctx().marked_versions.insert({x, redeclared});
  b.assign(x, b.root(), b.constant(ValueType::boolean()), at(52, 57));
  ir::after_walk(b.ctx());
  EXPECT_EQ(show(b.ctx(), entry), "Ref(x@0)");
}

// Entry versions of two locals made out of key order: each merges its own local's
// assignments only, with its own flag.
TEST(AfterWalk, EntryVersionsOfTwoLocalsMadeOutOfOrder) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root(), b.constant(ValueType::number()), at(0, 11));
  const SymbolIndex y = b.local("y", b.root(), std::nullopt, at(12, 19));
  ASSERT_LT(x.value(), y.value());
  const ScopeIndex body = b.scope(b.root());
  const ExprId for_y = enter(b, y, 0, body, 30);
  const ExprId for_x = enter(b, x, 0, body, 30);
  b.assign(x, b.root(), b.constant(ValueType::string()), at(50, 55));
  b.assign(y, b.root(), b.constant(ValueType::boolean()), at(60, 65));
  ir::after_walk(b.ctx());
  EXPECT_EQ(show(b.ctx(), for_x), "Merge[Ref(x@0),Const(String(None))]");
  EXPECT_EQ(show(b.ctx(), for_y), "Merge[Const(Boolean(None))]");
  EXPECT_FALSE(entry_flag(b.ctx(), x, 1));
  EXPECT_TRUE(entry_flag(b.ctx(), y, 1));
}

// The same assignment value met twice (a loop join re-pointing) is listed once.
TEST(AfterWalk, EachSourceOnce) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root(), b.constant(ValueType::number()), at(0, 11));
  const ScopeIndex body = b.scope(b.root());
  const ExprId entry = enter(b, x, 0, body, 12);
  const ExprId value = b.constant(ValueType::string());
  b.assign(x, b.root(), value, at(50, 55));
  b.assign(x, b.root(), value, at(60, 65));
  ir::after_walk(b.ctx());
  EXPECT_EQ(show(b.ctx(), entry), "Merge[Ref(x@0),Const(String(None))]");
}

// Two closures of one local: each takes what other functions assign, what its own
// function assigns after the body opened unless that assignment holds the body, and a
// shared value once, in version order.
TEST(AfterWalk, ClosuresOfOneLocalTakeTheirOwnCandidates) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root(), b.constant(ValueType::number()), at(0, 11));
  const ScopeIndex f = b.scope(b.root());
  const ExprId first = enter(b, x, 0, f, 20);
  b.assign(x, f, b.constant(ValueType::string()), at(30, 35));
  b.assign(x, b.root(), b.constant(ValueType::boolean()), at(60, 65));
  const ScopeIndex g = b.scope(b.root());
  const ExprId second = enter(b, x, 3, g, 100);
  b.assign(x, b.root(), b.constant(ValueType::function()), at(90, 150));
  const ExprId shared = b.constant(ValueType::any());
  b.assign(x, g, shared, at(110, 115));
  b.assign(x, g, shared, at(120, 125));
  ir::after_walk(b.ctx());
  EXPECT_EQ(show(b.ctx(), first),
            "Merge[Ref(x@0),Const(String(None)),Const(Boolean(None)),Const(Function(None)),Const(Any)]");
  EXPECT_EQ(show(b.ctx(), second), "Merge[Ref(x@3),Const(String(None)),Const(Any)]");
}

// Many closures of one local, each assigning it: every closure sees the declared value,
// then every assignment in version order, its own included.
TEST(AfterWalk, ManyClosuresEachSeeEveryAssignment) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root(), b.constant(ValueType::number()), at(0, 11));
  std::vector<ExprId> entries;
  std::vector<ExprId> assigned;
  for (TextSize k = 0; k < 40; ++k) {
    const ScopeIndex body = b.scope(b.root());
    entries.push_back(enter(b, x, 0, body, 20 + 100 * k));
    assigned.push_back(b.constant(ValueType::string()));
    b.assign(x, body, assigned.back(), at(30 + 100 * k, 35 + 100 * k));
  }
  ir::after_walk(b.ctx());
  for (const ExprId entry : entries) {
    const auto* merge = b.ctx().expr(entry).as<Expr::BranchMerge>();
    ASSERT_NE(merge, nullptr);
    const std::vector<ExprId> sources = merge->sources.to_vector();
    ASSERT_EQ(sources.size(), assigned.size() + 1);
    EXPECT_EQ(show(b.ctx(), sources.front()), "Ref(x@0)");
    EXPECT_EQ(std::vector<ExprId>(sources.begin() + 1, sources.end()), assigned);
  }
}

// Closures taking a few of many assignments (a redeclaration bounds each range) get just
// those, whichever closure comes first.
TEST(AfterWalk, ClosuresTakingAFewOfManyAssignments) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root(), b.constant(ValueType::number()), at(0, 11));
  const ExprId first = enter(b, x, 0, b.scope(b.root()), 12);
  b.assign(x, b.root(), b.constant(ValueType::string()), at(40, 45));
  const std::uint64_t redeclared = b.assign(x, b.root(), b.constant(ValueType::boolean()), at(50, 61));
  b.ctx().marked_versions.insert({x, redeclared});
  const ExprId second = enter(b, x, redeclared, b.scope(b.root()), 70);
  b.assign(x, b.root(), b.constant(ValueType::function()), at(80, 85));
  b.assign(x, b.root(), b.constant(ValueType::any()), at(90, 95));
  ir::after_walk(b.ctx());
  EXPECT_EQ(show(b.ctx(), first), "Merge[Ref(x@0),Const(String(None))]");
  EXPECT_EQ(show(b.ctx(), second), "Merge[Ref(x@3),Const(Function(None)),Const(Any)]");
}

// The merges' search from an earlier answer: from every hint, the ends and hints outside
// the range included, the same place as a plain search, over runs of equal values and gaps.
TEST(AfterWalk, SearchFromAHintAgreesWithThePlainSearch) {
  const std::vector<std::vector<int>> lists = {
      {}, {5}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
      {2, 2, 2, 2, 2, 2, 2, 2, 2}, {1, 1, 4, 4, 4, 9, 9, 9, 9, 9, 9, 9, 9, 20, 21, 40}};
  for (const std::vector<int>& list : lists) {
    for (int value = -1; value <= 42; ++value) {
      const auto plain = std::lower_bound(list.begin(), list.end(), value);
      for (std::size_t hint = 0; hint <= list.size(); ++hint) {
        const auto from = list.begin() + static_cast<std::ptrdiff_t>(hint);
        EXPECT_EQ(ir::lower_bound_near(list.begin(), list.end(), from, value, std::less<>()) - list.begin(),
                  plain - list.begin())
            << "value " << value << " hint " << hint << " of " << list.size();
      }
    }
    // A stale hint of a longer range lies outside a shorter one.
    if (list.size() >= 4) {
      const auto first = list.begin() + 1;
      const auto last = list.end() - 1;
      for (int value = -1; value <= 42; ++value)
        for (const auto hint : {list.begin(), list.end()})
          EXPECT_EQ(ir::lower_bound_near(first, last, hint, value, std::less<>()),
                    std::lower_bound(first, last, value));
    }
  }
}

TEST(AfterWalk, QueuedStoreLinksAreDrained) {
  ContextBuilder b;
  const auto [table, value] = b.table_expr();
  b.ctx().ir_state.pending_stub_links.push_back({TableIndex::global(0), value});
  ir::after_walk(b.ctx());
  EXPECT_TRUE(b.ctx().ir_state.pending_stub_links.empty());
  EXPECT_TRUE(b.ctx().merge_exprs.empty());
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
