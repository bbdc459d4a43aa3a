// Pending return entries: the return position follows every type its expressions have
// had, with Any standing in for what is still unknown.
#include <gtest/gtest.h>

#include "engine/analysis/resolve/iteration_steps.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "iteration_fakes.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using resolve::refine_pending_return_entries;

// One function with a single return-only overload that has a single return position, starting as
// Any. Pending entries queued by the tests write to that position.
struct PendingFixture {
  ContextBuilder b;
  FunctionIndex function;
  // A value whose type the test sets (a version without source).
  SymbolIndex value;

  PendingFixture() {
    Function f;
    core::ResolvedOverload overload;
    overload.returns = {ValueType::any()};
    overload.is_return_only = true;
    f.overloads = {overload};
    function = b.function(std::move(f));
    value = b.local("v", b.root());
  }
  // An expression that has no type: a call nothing can type.
  ExprId untyped() {
    // The callee is a bare function type without a signature and no hooks are installed, so
    // nothing supplies a result type.
    Expr::Call call;
    call.callee = b.constant(ValueType::function());
    return b.expr(std::move(call));
  }
  // The defaults point at the one position that exists, overload 0 and return 0. The entry starts
  // with no known types, so whatever a test finds there was collected by refine().
  void queue(std::vector<ExprId> exprs, std::uint64_t overload = 0, std::uint64_t position = 0) {
    b.ctx().ir_state.pending_overload_returns.push_back(PendingReturnEntry{std::move(exprs), {}, function, overload, position, {}});
  }
  // Returns whether a target changed. Sizing covers expressions made since the last call, and
  // clearing makes a type set through `b.resolve` between two calls count instead of a remembered
  // one.
  bool refine() {
    resolve::size_memo(b.ctx());
    resolve::clear_all(b.ctx());
    return refine_pending_return_entries(b.ctx());
  }
  const ValueType& target() const { return b.ctx().function(function).overloads[0].returns[0]; }
};

// Any is the result when nothing is known. Once some type is known, an unresolved expression adds
// Any beside it: a literal, nil and an untyped call give the union of literal, nil and Any.
TEST(PendingReturns, TargetFollowsTheCollectedTypes) {
  const ValueType literal = ValueType::string_literal("a");
  struct Case {
    const char* what;
    std::function<std::vector<ExprId>(PendingFixture&)> exprs;
    ValueType expected;
  };
  const std::vector<Case> cases = {
      {"all unresolved", [](PendingFixture& f) { return std::vector<ExprId>{f.untyped(), f.untyped()}; }, ValueType::any()},
      {"literal, nil and an unresolved one",
       [&](PendingFixture& f) { return std::vector<ExprId>{f.b.constant(literal), f.b.constant(ValueType::nil()), f.untyped()}; },
       ValueType::union_of({literal, ValueType::nil(), ValueType::any()})},
      {"Any inside a union is set aside",
       [](PendingFixture& f) {
         // The Any member is not collected as a type of its own, but it still marks the value as
         // partly unknown, so the target becomes number or Any.
         return std::vector<ExprId>{f.b.constant(ValueType::union_unchecked({ValueType::any(), ValueType::number()}))};
       },
       ValueType::union_of({ValueType::number(), ValueType::any()})},
      {"repeats collected once",
       [&](PendingFixture& f) { return std::vector<ExprId>{f.b.constant(literal), f.b.constant(literal)}; }, literal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PendingFixture f;
    // The expressions are built inside this round's fixture, because their ids mean nothing in
    // another context.
    f.queue(c.exprs(f));
    // The target starts as Any, so the first round reports a change exactly when the expected type
    // is something else.
    EXPECT_EQ(f.refine(), !(c.expected == ValueType::any()));
    EXPECT_EQ(f.target(), c.expected);
    // The same types again: no change.
    EXPECT_FALSE(f.refine());
    // The entry stays queued after refining, so a later round can still widen the target.
    EXPECT_EQ(f.b.ctx().ir_state.pending_overload_returns.size(), 1u);
  }
}

TEST(PendingReturns, KnownTypesOutliveTheExpressionsType) {
  PendingFixture f;
  // The expression refers to version 0 of v, so each `b.resolve` below changes what the entry sees
  // without queueing anything new.
  f.queue({f.b.ref(f.value, 0)});
  f.b.resolve(f.value, 0, ValueType::string());
  EXPECT_TRUE(f.refine());
  EXPECT_EQ(f.target(), ValueType::string());
  // Replaces the version's type. The target is widened instead: string from the first round stays
  // and number joins it.
  f.b.resolve(f.value, 0, ValueType::number());
  EXPECT_TRUE(f.refine());
  EXPECT_EQ(f.target(), ValueType::union_of({ValueType::string(), ValueType::number()}));
  // Types are kept in the order they were first met.
  EXPECT_EQ(f.b.ctx().ir_state.pending_overload_returns[0].known_types,
            (std::vector<ValueType>{ValueType::string(), ValueType::number()}));
}

// The fixture has one overload with one return, so (1, 0) misses the overload and (0, 1) misses
// the position. The expression list is empty, so typing an expression cannot be what throws.
TEST(PendingReturns, EntryOutsideItsOverloadStopsTheAnalysis) {
  for (const auto& [overload, position] : {std::pair<std::uint64_t, std::uint64_t>{1, 0}, {0, 1}}) {
    PendingFixture f;
    f.queue({}, overload, position);
    EXPECT_THROW(f.refine(), platform::InvariantError);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
