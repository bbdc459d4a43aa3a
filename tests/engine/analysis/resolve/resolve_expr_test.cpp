// The resolver around the rules: limits and their messages, the memo and its
// stamps, the cycle guard for ids with and without a memo entry, long call chains.
#include "engine/analysis/resolve/resolve_expr.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using resolve::resolve_expr;

const std::string WORK_MESSAGE = "expression resolution exceeded work limit (2000000 resolve_expr calls)";
const std::string DEPTH_MESSAGE = "expression resolution exceeded depth limit (20000)";

// A call is typed by `answer`; the hook records the deepest resolve_depth it ran at.
struct CallHooks final : resolve::ResolveHooks {
  std::function<std::optional<ValueType>(AnalysisContext&, ExprId, Expr::Call&)> answer;
  mutable std::uint64_t calls = 0;
  mutable std::uint64_t deepest = 0;
  std::optional<ValueType> resolve_call(AnalysisContext& ctx, ExprId id, Expr::Call& call) const override {
    ++calls;
    deepest = std::max(deepest, ctx.resolve_state.resolve_depth);
    return answer(ctx, id, call);
  }
};

std::shared_ptr<CallHooks> install(AnalysisContext& ctx,
                                   std::function<std::optional<ValueType>(AnalysisContext&, ExprId, Expr::Call&)> f) {
  auto hooks = std::make_shared<CallHooks>();
  hooks->answer = std::move(f);
  ctx.resolve_state.hooks = hooks;
  return hooks;
}

ExprId same_as(ContextBuilder& b, ExprId inner) { return b.expr(Expr::SameAs{inner}); }
ExprId call_of(ContextBuilder& b, ExprId callee) {
  Expr::Call call;
  call.callee = callee;
  return b.expr(std::move(call));
}

TEST(ResolveExprLimits, WorkLimitCutsEvenConstantsAndNamesTheLimit) {
  struct Case {
    std::uint64_t preset;
    bool typed;
  };
  for (const Case c : {Case{1'999'998, true}, Case{1'999'999, false}, Case{2'500'000, false}}) {
    ContextBuilder b;
    const ExprId k = b.constant(ValueType::number());
    b.ctx().resolve_state.resolve_expr_calls = c.preset;
    EXPECT_EQ(resolve_expr(b.ctx(), k).has_value(), c.typed) << c.preset;
    EXPECT_EQ(b.ctx().incomplete_reason.has_value(), !c.typed) << c.preset;
    if (!c.typed) { EXPECT_EQ(*b.ctx().incomplete_reason, WORK_MESSAGE); }
    EXPECT_EQ(resolve::work_limit_reached(b.ctx()), !c.typed);
  }
}

TEST(ResolveExprLimits, TheFirstLimitsMessageStays) {
  // Work limit, then depth limit.
  {
    ContextBuilder b;
    const ExprId s = same_as(b, b.constant(ValueType::number()));
    b.ctx().resolve_state.resolve_expr_calls = resolve::RESOLVE_WORK_LIMIT - 1;
    EXPECT_FALSE(resolve_expr(b.ctx(), s));
    b.ctx().resolve_state.resolve_expr_calls = 0;
    b.ctx().resolve_state.resolve_depth = resolve::RESOLVE_DEPTH_LIMIT;
    EXPECT_FALSE(resolve_expr(b.ctx(), s));
    EXPECT_EQ(b.ctx().incomplete_reason, WORK_MESSAGE);
  }
  // Depth limit, then work limit.
  {
    ContextBuilder b;
    const ExprId s = same_as(b, b.constant(ValueType::number()));
    b.ctx().resolve_state.resolve_depth = resolve::RESOLVE_DEPTH_LIMIT;
    EXPECT_FALSE(resolve_expr(b.ctx(), s));
    EXPECT_EQ(b.ctx().resolve_state.resolve_depth, resolve::RESOLVE_DEPTH_LIMIT);
    b.ctx().resolve_state.resolve_expr_calls = resolve::RESOLVE_WORK_LIMIT - 1;
    EXPECT_FALSE(resolve_expr(b.ctx(), s));
    EXPECT_EQ(b.ctx().incomplete_reason, DEPTH_MESSAGE);
  }
}

TEST(ResolveExprLimits, NestingPastTheDepthLimitEndsWithoutOverflow) {
  struct Case {
    std::size_t nesting;
    bool typed;
  };
  for (const Case c : {Case{19'990, true}, Case{25'000, false}}) {
    ContextBuilder b;
    ExprId top = b.constant(ValueType::string());
    for (std::size_t i = 0; i < c.nesting; ++i) top = same_as(b, top);
    resolve::size_memo(b.ctx());
    const std::optional<ValueType> type = resolve_expr(b.ctx(), top);
    EXPECT_EQ(type.has_value(), c.typed) << c.nesting;
    EXPECT_EQ(b.ctx().incomplete_reason.has_value(), !c.typed) << c.nesting;
    if (!c.typed) { EXPECT_EQ(*b.ctx().incomplete_reason, DEPTH_MESSAGE); }
    EXPECT_EQ(b.ctx().resolve_state.resolve_depth, 0u);
    // Every cycle flag set on the way down was cleared on the way up.
    EXPECT_EQ(std::count(b.ctx().resolve_state.expr_in_progress.begin(),
                         b.ctx().resolve_state.expr_in_progress.end(), true),
              0);
  }
}

// An expression that reaches itself: the inner request gets no type, with or
// without a memo entry, and no limit is reported.
TEST(ResolveExprCycles, ReEntryGivesNoTypeWithoutALimit) {
  for (const bool sized : {true, false}) {
    ContextBuilder b;
    const ExprId self(b.ctx().exprs.size());
    b.expr(Expr::WidenWith{self, ValueType::string()});
    const ExprId outer = b.expr(Expr::WidenWith{self, ValueType::number()});
    if (sized) resolve::size_memo(b.ctx());
    EXPECT_FALSE(resolve_expr(b.ctx(), outer)) << sized;
    EXPECT_FALSE(b.ctx().incomplete_reason) << sized;
    EXPECT_TRUE(b.ctx().resolve_state.unmemoised_in_progress.empty());
  }
}

TEST(ResolveExprCycles, ACallThatAsksForItselfStillGetsItsOwnAnswer) {
  ContextBuilder b;
  const ExprId call = call_of(b, b.constant(ValueType::function()));
  int inner_answers = 0;
  install(b.ctx(), [&](AnalysisContext& ctx, ExprId id, Expr::Call&) -> std::optional<ValueType> {
    if (!resolve_expr(ctx, id)) ++inner_answers;
    return ValueType::number();
  });
  resolve::size_memo(b.ctx());
  EXPECT_EQ(resolve_expr(b.ctx(), call), ValueType::number());
  EXPECT_EQ(inner_answers, 1);
}

TEST(ResolveExprMemo, KeepsTypesButNotAnyNorResultsBuiltOnUntypedVersions) {
  ContextBuilder b;
  const ExprId plain = same_as(b, b.constant(ValueType::number()));
  const ExprId any = same_as(b, b.constant(ValueType::any()));
  const ExprId unsettled = call_of(b, b.constant(ValueType::function()));
  install(b.ctx(), [](AnalysisContext& ctx, ExprId, Expr::Call&) -> std::optional<ValueType> {
    resolve::note_unresolved_read(ctx);
    return ValueType::string();
  });
  resolve::size_memo(b.ctx());
  EXPECT_EQ(resolve_expr(b.ctx(), plain), ValueType::number());
  EXPECT_EQ(resolve_expr(b.ctx(), any), ValueType::any());
  EXPECT_EQ(resolve_expr(b.ctx(), unsettled), ValueType::string());
  ASSERT_NE(resolve::memo_type(b.ctx(), plain), nullptr);
  EXPECT_EQ(*resolve::memo_type(b.ctx(), plain), ValueType::number());
  EXPECT_EQ(resolve::memo_type(b.ctx(), any), nullptr);
  EXPECT_EQ(resolve::memo_type(b.ctx(), unsettled), nullptr);

  // A memo hit answers without the rule: change the rule's input and ask again.
  b.ctx().expr_mut(plain) = Expr::SameAs{b.constant(ValueType::boolean())};
  EXPECT_EQ(resolve_expr(b.ctx(), plain), ValueType::number());
  resolve::forget(b.ctx(), plain);
  EXPECT_EQ(resolve_expr(b.ctx(), plain), ValueType::boolean());
}

// Constants, references and views over a reference answer before the memo is read:
// a stale entry never hides that a version lost or has no type.
TEST(ResolveExprMemo, FastPathsAnswerBeforeTheMemo) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root());
  const ExprId ref = b.ref(x, 0);
  const ExprId view = b.expr(Expr::NonNilView{ref});
  const ExprId wrapped = b.expr(Expr::NonNilView{same_as(b, ref)});
  resolve::size_memo(b.ctx());
  for (const ExprId id : {ref, view, wrapped}) resolve::set_memo(b.ctx(), id, ValueType::number());
  EXPECT_FALSE(resolve_expr(b.ctx(), ref));
  EXPECT_FALSE(resolve_expr(b.ctx(), view));
  // A view over anything but a reference goes through the memo.
  EXPECT_EQ(resolve_expr(b.ctx(), wrapped), ValueType::number());
}

TEST(ResolveExprMemo, ClearAllForgetsEveryEntryAndIdsPastTheMemoHaveNone) {
  ContextBuilder b;
  const ExprId a = b.constant(ValueType::number());
  const ExprId c = b.constant(ValueType::string());
  resolve::size_memo(b.ctx());
  const ExprId late = b.constant(ValueType::boolean());
  resolve::set_memo(b.ctx(), a, ValueType::number());
  resolve::set_memo(b.ctx(), c, ValueType::string());
  resolve::set_memo(b.ctx(), late, ValueType::boolean());
  EXPECT_EQ(resolve::memo_type(b.ctx(), late), nullptr);
  EXPECT_EQ(resolve::memo_type(b.ctx(), ExprId::global(0)), nullptr);

  resolve::clear_all(b.ctx());
  EXPECT_EQ(resolve::memo_type(b.ctx(), a), nullptr);
  EXPECT_EQ(resolve::memo_type(b.ctx(), c), nullptr);
  resolve::set_memo(b.ctx(), c, ValueType::nil());
  ASSERT_NE(resolve::memo_type(b.ctx(), c), nullptr);
  EXPECT_EQ(*resolve::memo_type(b.ctx(), c), ValueType::nil());
  EXPECT_EQ(b.ctx().resolve_state.memo_clears, 1u);

  // When the stamps come round, entries of long ago stay forgotten.
  b.ctx().resolve_state.memo_stamp = std::numeric_limits<std::uint32_t>::max();
  resolve::set_memo(b.ctx(), a, ValueType::number());
  resolve::clear_all(b.ctx());
  for (std::uint32_t stamp = 0; stamp < 3; ++stamp) {
    EXPECT_EQ(resolve::memo_type(b.ctx(), a), nullptr);
    EXPECT_EQ(resolve::memo_type(b.ctx(), c), nullptr);
    resolve::clear_all(b.ctx());
  }
}

TEST(ResolveExprMemo, ExpressionsPushedAfterTheSetUpAreResolvedAfreshAndStillCounted) {
  ContextBuilder b;
  b.constant(ValueType::number());
  resolve::size_memo(b.ctx());
  const ExprId late = same_as(b, b.constant(ValueType::string()));
  const std::uint64_t before = b.ctx().resolve_state.resolve_expr_calls;
  EXPECT_EQ(resolve_expr(b.ctx(), late), ValueType::string());
  EXPECT_EQ(resolve_expr(b.ctx(), late), ValueType::string());
  EXPECT_EQ(b.ctx().resolve_state.resolve_expr_calls - before, 4u);
  EXPECT_EQ(resolve::memo_type(b.ctx(), late), nullptr);
}

// A method chain `base.m():m():...`: `pairs` calls, each on a field access of the
// call before; with `field_first` the innermost call's callee is a field of a
// constant too (2 * pairs links), else a plain function (2 * pairs - 1 links).
ExprId method_chain(ContextBuilder& b, std::size_t pairs, bool field_first) {
  ExprId receiver = b.constant(ValueType::table());
  ExprId call = field_first ? call_of(b, b.field(receiver, "m")) : call_of(b, b.constant(ValueType::function()));
  for (std::size_t i = 1; i < pairs; ++i) call = call_of(b, b.field(call, "m"));
  return call;
}

// The call hook types a method call from its receiver, past the field access.
std::optional<ValueType> type_from_receiver(AnalysisContext& ctx, ExprId, Expr::Call& call) {
  const auto* access = ctx.expr(call.callee).as<Expr::FieldAccess>();
  if (!access) return ValueType::any();
  return resolve_expr(ctx, access->receiver);
}

TEST(ResolveExprChains, FortyLinksAreWalkedIterativelyFromTheInside) {
  struct Case {
    std::size_t pairs;
    bool field_first;
    std::uint64_t preset_depth;
    bool iterative;
  };
  const Case cases[] = {
      {20, false, 0, false},  // 39 links
      {20, true, 0, true},    // 40 links
      {20, true, 2, true},    // 40 links, still near the top
      {20, true, 3, false},   // deeper: recursive
  };
  for (const Case& c : cases) {
    ContextBuilder b;
    const ExprId top = method_chain(b, c.pairs, c.field_first);
    const auto hooks = install(b.ctx(), type_from_receiver);
    resolve::size_memo(b.ctx());
    b.ctx().resolve_state.resolve_depth = c.preset_depth;
    resolve_expr(b.ctx(), top);
    EXPECT_EQ(b.ctx().resolve_state.resolve_depth, c.preset_depth);
    if (c.iterative) {
      // Each link runs with its inner links settled: no hook runs nested.
      EXPECT_LE(hooks->deepest, c.preset_depth + 1) << c.pairs << c.field_first << c.preset_depth;
    } else {
      EXPECT_GE(hooks->deepest, c.preset_depth + c.pairs) << c.pairs << c.field_first << c.preset_depth;
      EXPECT_EQ(hooks->calls, c.pairs);
    }
  }
}

TEST(ResolveExprChains, ALinkOfALongChainIsMemoisedEvenAsAny) {
  ContextBuilder b;
  const ExprId inner = call_of(b, b.constant(ValueType::function()));
  ExprId call = inner;
  for (int i = 1; i < 20; ++i) call = call_of(b, b.field(call, "m"));
  call = call_of(b, b.field(call, "m"));  // 41 links down to the plain call
  install(b.ctx(), [&](AnalysisContext&, ExprId id, Expr::Call&) -> std::optional<ValueType> {
    return id == inner ? std::optional<ValueType>(ValueType::any()) : std::nullopt;
  });
  resolve::size_memo(b.ctx());
  resolve_expr(b.ctx(), call);
  ASSERT_NE(resolve::memo_type(b.ctx(), inner), nullptr);
  EXPECT_EQ(*resolve::memo_type(b.ctx(), inner), ValueType::any());
}

TEST(ResolveExprChains, AHundredThousandLinksNeitherRecurseNorHitALimit) {
  ContextBuilder b;
  const ExprId top = method_chain(b, 50'000, true);
  const auto hooks = install(b.ctx(), type_from_receiver);
  resolve::size_memo(b.ctx());
  resolve_expr(b.ctx(), top);
  EXPECT_LE(hooks->deepest, 1u);
  EXPECT_FALSE(b.ctx().incomplete_reason);
  EXPECT_EQ(b.ctx().resolve_state.resolve_depth, 0u);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
