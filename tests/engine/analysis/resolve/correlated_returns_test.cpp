// Correlated return overloads: a function returning several results of one call gets a
// return-only overload per overload of the callee; the candidate list only shrinks.
#include <gtest/gtest.h>

#include "engine/analysis/resolve/iteration_steps.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/versions.hpp"
#include "iteration_fakes.hpp"
#include "resolve_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ResolvedOverload;
using core::ValueType;
using resolve::refine_correlated_returns;

// The list does not exist until `refine_correlated_returns` has run once, so call this only
// afterwards. The reference is to the live list, which later runs may shorten.
const std::vector<FunctionIndex>& candidates(const AnalysisContext& ctx) {
  return *ctx.resolve_state.correlated_return_candidates;
}

// The description is filled in so that `return_lists` can check that it is carried over to the new
// overload. The return-only flag keeps its default, since setting it is the step's job.
ResolvedOverload overload(std::vector<ValueType> returns, bool vararg_tail = false) {
  ResolvedOverload o;
  o.returns = std::move(returns);
  o.has_vararg_tail = vararg_tail;
  o.description = "alternative";
  return o;
}

// Both return slots of `f` come from the one call of `g`, the shape the step looks for. `g` has no
// overloads in the source; `pair_case` supplies them.
constexpr const char* PAIR =
    "local function g() return true, \"x\" end\n"
    "local function f() local a, b = g() return a, b end\n";

TEST(CorrelatedReturns, FunctionsThatCannotCorrelateAreDropped) {
  // One slot has nothing to correlate with. In the second source the first slot can come from
  // either return statement, so the slots do not stem from one call.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"a single return slot", "local function f() return 1 end\n"},
      {"slots from two return statements", "local function f(c) if c then return 1 end return 2, 3 end\n"},
  };
  for (const auto& [what, source] : cases) {
    SCOPED_TRACE(what);
    Resolved r = build_only(source);
    EXPECT_FALSE(refine_correlated_returns(r.ctx));
    const std::vector<FunctionIndex>& left = candidates(r.ctx);
    EXPECT_EQ(std::find(left.begin(), left.end(), r.function_named("f")), left.end());
  }
}

TEST(CorrelatedReturns, ReturnOnlyOverloadDropsTheFunction) {
  Resolved r = build_only(PAIR);
  const FunctionIndex f = r.function_named("f");
  ResolvedOverload only;
  only.is_return_only = true;
  // `f` has the right shape here, so the overload added by hand is the only reason for it to leave
  // the list.
  r.ctx.function_mut(f).overloads.push_back(only);
  EXPECT_FALSE(refine_correlated_returns(r.ctx));
  EXPECT_EQ(std::count(candidates(r.ctx).begin(), candidates(r.ctx).end(), f), 0);
}

TEST(CorrelatedReturns, CandidatesAreTheFunctionsPresentAtTheFirstTry) {
  Resolved r = build_only("---@return number\nlocal function d() return 1 end\nlocal function e() end\n" +
                          std::string(PAIR));
  refine_correlated_returns(r.ctx);
  const std::vector<FunctionIndex>& listed = candidates(r.ctx);
  auto listed_once = [&](std::string_view name) {
    return std::count(listed.begin(), listed.end(), r.function_named(name));
  };
  // No declared returns and some return slot; both wait for their call's target.
  EXPECT_EQ(listed_once("d"), 0);
  EXPECT_EQ(listed_once("e"), 0);
  EXPECT_EQ(listed_once("g"), 1);
  EXPECT_EQ(listed_once("f"), 1);
  // A function added later never joins.
  Function late;
  // The new function takes over the slots of `f` and so would qualify by its shape. Only its
  // arrival after the first run keeps it out.
  late.rets = r.ctx.function(r.function_named("f")).rets;
  const FunctionIndex late_id(r.ctx.functions.size());
  r.ctx.functions.push_back(late);
  refine_correlated_returns(r.ctx);
  EXPECT_EQ(std::count(candidates(r.ctx).begin(), candidates(r.ctx).end(), late_id), 0);
}

// `f` and `g` are indices into the context held by `r`, so the three are kept together.
struct Pair {
  Resolved r;
  FunctionIndex f;
  FunctionIndex g;
};

Pair pair_case(std::vector<ResolvedOverload> g_overloads) {
  Pair p{build_only(PAIR)};
  p.f = p.r.function_named("f");
  p.g = p.r.function_named("g");
  // The overloads replace whatever the build gave `g`; an empty vector leaves it without
  // overloads.
  p.r.ctx.function_mut(p.g).overloads = std::move(g_overloads);
  settle_versions(p.r.ctx);
  return p;
}

// Checks while it collects: each overload of `f` must be return-only and carry the callee's
// description.
std::vector<std::vector<ValueType>> return_lists(const AnalysisContext& ctx, FunctionIndex f) {
  std::vector<std::vector<ValueType>> out;
  for (const ResolvedOverload& o : ctx.function(f).overloads) {
    EXPECT_TRUE(o.is_return_only);
    EXPECT_EQ(o.description, std::optional<std::string>("alternative"));
    out.push_back(o.returns);
  }
  return out;
}

TEST(CorrelatedReturns, OneReturnOnlyOverloadPerCalleeOverload) {
  const ValueType yes = ValueType::boolean_literal(true);
  const ValueType no = ValueType::boolean_literal(false);
  // The results belong together in pairs: true comes with a table, false with nil. `f` must get
  // the same two pairs in the same order, not a mix such as true with nil.
  Pair p = pair_case({overload({yes, ValueType::table()}), overload({no, ValueType::nil()})});
  EXPECT_TRUE(refine_correlated_returns(p.r.ctx));
  EXPECT_EQ(return_lists(p.r.ctx, p.f),
            (std::vector<std::vector<ValueType>>{{yes, ValueType::table()}, {no, ValueType::nil()}}));
  EXPECT_TRUE(p.r.ctx.resolve_state.forwarded_return_functions.contains(p.f));
  // Settled: no second change.
  EXPECT_FALSE(refine_correlated_returns(p.r.ctx));
}

TEST(CorrelatedReturns, CalleeWithoutOverloadsKeepsTheFunctionWaiting) {
  Pair p = pair_case({});
  EXPECT_FALSE(refine_correlated_returns(p.r.ctx));
  // A callee without overloads is no reason to drop `f`. It stays listed, so a later run can try
  // again once the callee has some.
  EXPECT_EQ(std::count(candidates(p.r.ctx).begin(), candidates(p.r.ctx).end(), p.f), 1);
  EXPECT_TRUE(p.r.ctx.function(p.f).overloads.empty());
}

TEST(CorrelatedReturns, ShortOverloadRepeatsItsTailOrGivesNil) {
  // `f` needs two results, but each overload lists one. The first has a vararg tail, so number is
  // repeated: number, number. The second has none, so the missing result is nil: string, nil.
  Pair p = pair_case({overload({ValueType::number()}, true), overload({ValueType::string()}, false)});
  EXPECT_TRUE(refine_correlated_returns(p.r.ctx));
  EXPECT_EQ(return_lists(p.r.ctx, p.f),
            (std::vector<std::vector<ValueType>>{{ValueType::number(), ValueType::number()},
                                                 {ValueType::string(), ValueType::nil()}}));
}

// The second slot's source replaced by another expression: the call is found through
// the slot's first source, and the slot's own type (without nil) stands in.
TEST(CorrelatedReturns, SlotFoundThroughItsFirstSourceTakesItsOwnType) {
  for (const bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "slot typed" : "slot not typed yet");
    Pair p = pair_case({overload({ValueType::boolean_literal(true), ValueType::table()}),
                        overload({ValueType::boolean_literal(false), ValueType::nil()})});
    AnalysisContext& ctx = p.r.ctx;
    const SymbolIndex second = ctx.function(p.f).rets.at(1);
    ExprId replacement;
    if (typed) {
      // With the slot typed as string or nil, string stands in for the table of the first
      // overload, giving true, string. The second overload has nil there, and nil is kept: false,
      // nil.
      replacement = ctx.push_expr(Expr::Constant{ValueType::union_of({ValueType::string(), ValueType::nil()})});
    } else {
      // A call to a plain function value has no type at this point, so there is nothing to stand
      // in. The step must add no overload and keep `f` waiting, rather than build a partial one.
      Expr::Call untyped;
      untyped.callee = ctx.push_expr(Expr::Constant{ValueType::function()});
      replacement = ctx.push_expr(std::move(untyped));
    }
    set_version_source(ctx.symbols, second, 0, replacement);
    // `pair_case` settled the versions before the source was replaced, so they have to be settled
    // again for the step to see the new one.
    settle_versions(ctx);
    EXPECT_EQ(refine_correlated_returns(ctx), typed);
    if (typed) {
      EXPECT_EQ(return_lists(ctx, p.f),
                (std::vector<std::vector<ValueType>>{{ValueType::boolean_literal(true), ValueType::string()},
                                                     {ValueType::boolean_literal(false), ValueType::nil()}}));
    } else {
      EXPECT_TRUE(ctx.function(p.f).overloads.empty());
      EXPECT_EQ(std::count(candidates(ctx).begin(), candidates(ctx).end(), p.f), 1);
    }
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
