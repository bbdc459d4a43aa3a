// Branch merges and overload returns: joining members, choosing overloads, bindings, instantiation.
#include "engine/analysis/resolve/branch_merges.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/rules.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "short_types.hpp"
#include "fake_resolve_hooks.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

using core::ResolvedOverload;
using core::ValueType;
using namespace testing::short_types;
using testing::ContextBuilder;

// Tests how types from several branches or several overloads become one type. The helper steps
// come first, each called directly: joining merge members, picking overloads by conditions on
// their results, finding the generic bindings of a call, filling those into the candidates, and
// narrowing the fallback. The last two tests run the complete rules for branch merges and overload
// returns on built expressions, where these steps act together. Outcomes depend on context state
// such as the set of strict merges and the recorded call bindings, so the tests set that before
// they resolve.
TEST(JoinMergeMembers, UnionsWhatEachBranchLeaves) {
  ContextBuilder b;
  // A function type that points to a function with nothing filled in.
  const ValueType stub = ValueType::function(b.function());
  struct Case {
    const char* what;
    // Filled in order with the typed members, whether a branch was any, and whether a branch had
    // no type.
    MergeMembers members;
    bool strict;
    bool final_propagation;
    std::optional<ValueType> result;
  };
  // The order of preference shows in the pairs. Any next to nil gives nil while iterating and any
  // in the final propagation, yet any next to string|nil is dropped even there. An untyped branch
  // next to nil gives any. With an untyped branch present, the empty stub loses its index and
  // joins as a bare function, but it keeps the index when every member is typed.
  const std::vector<Case> cases = {
      {"string and nil", {{S, NIL}, false, false}, false, false, either(S, NIL)},
      {"all untyped", {{}, false, true}, false, false, ANY},
      {"all untyped, strict", {{}, false, true}, true, false, std::nullopt},
      {"no members", {{}, false, false}, false, false, std::nullopt},
      {"only any", {{}, true, false}, true, false, ANY},
      {"any and nil while iterating", {{NIL}, true, false}, false, false, NIL},
      {"any and nil in the final propagation", {{NIL}, true, false}, false, true, ANY},
      {"untyped and nil", {{NIL}, false, true}, false, false, ANY},
      {"untyped and an empty stub", {{stub, S}, false, true}, false, false, either(S, ValueType::function())},
      {"an empty stub with every member typed", {{stub}, false, false}, false, false, stub},
      {"any with a type in the final propagation", {{S, NIL}, true, false}, false, true, either(S, NIL)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(join_merge_members(b.ctx(), c.members, c.strict, c.final_propagation), c.result) << c.what;
  }
}

// Builds an overload that describes only a list of results, the kind that candidate selection
// considers.
ResolvedOverload return_only_overload(std::vector<ValueType> returns) {
  ResolvedOverload o;
  o.returns = std::move(returns);
  o.is_return_only = true;
  return o;
}

using Outcome = OverloadCandidates::Outcome;

TEST(OverloadReturnCandidates, KeepsTheOverloadsWhoseConditionsCanHold) {
  ContextBuilder b;
  Function f;
  f.overloads = {return_only_overload({ValueType::boolean_literal(true), S}), return_only_overload({ValueType::boolean_literal(false), NIL})};
  ResolvedOverload full = return_only_overload({N, N});
  // This overload is not return-only and must be passed over: the case without conditions expects
  // string and nil, with no number from here.
  full.is_return_only = false;
  f.overloads.push_back(full);
  const FunctionIndex fn = b.function(f);
  const FunctionIndex plain = b.function();

  struct Case {
    const char* what;
    FunctionIndex function;
    // Each selector pairs a result position, counted from 0, with the condition that the result
    // there has to meet.
    std::vector<NarrowSelector> selectors;
    std::uint64_t position;
    Outcome outcome;
    std::vector<ValueType> types;
  };
  // The overloads return (true, string) and (false, nil). Requiring result 0 to be truthy leaves
  // the first, whose result 1 is string. Requiring result 1 to be non-nil and result 0 to be falsy
  // rules out both: the first returns true, the second has nil at 1. Result 5 lies past both lists
  // and counts as nil, so a non-nil condition on it fails for each overload.
  const std::vector<Case> cases = {
      {"read where the first result is truthy", fn, {{0, narrow::Truthy{}}}, 1, Outcome::Candidates, {S}},
      {"read where it is falsy", fn, {{0, narrow::Falsy{}}}, 1, Outcome::Candidates, {NIL}},
      {"no condition", fn, {}, 1, Outcome::Candidates, {S, NIL}},
      {"no overload passes", fn, {{1, narrow::NonNil{}}, {0, narrow::Falsy{}}}, 1, Outcome::Fallback, {}},
      {"past every return list is nil", fn, {{5, narrow::NonNil{}}}, 1, Outcome::Fallback, {}},
      {"no return-only overloads", plain, {}, 0, Outcome::Fallback, {}},
  };
  for (const Case& c : cases) {
    const OverloadCandidates got = overload_return_candidates(b.ctx(), c.function, c.selectors, c.position, false);
    EXPECT_EQ(got.outcome, c.outcome) << c.what;
    EXPECT_EQ(got.types, c.types) << c.what;
  }
}

TEST(OverloadReturnCandidates, ReturnChoiceFunctionsMergePositionByPosition) {
  ContextBuilder b;
  Function folding;
  // Position 0 holds string|nil in one overload and string in the other, so the merged and the
  // separate answers differ.
  folding.overloads = {return_only_overload({either(S, NIL), N}), return_only_overload({S, N})};
  const FunctionIndex fold = b.function(folding);
  Function with_any;
  with_any.overloads = {return_only_overload({ANY, N}), return_only_overload({S, N})};
  const FunctionIndex any_first = b.function(with_any);
  Function only_any;
  only_any.overloads = {return_only_overload({ANY}), return_only_overload({ANY})};
  const FunctionIndex all_any = b.function(only_any);

  // With the last argument true, position 0 is merged over the overloads, and string|nil folds
  // with string into the single type string.
  OverloadCandidates got = overload_return_candidates(b.ctx(), fold, {}, 0, true);
  EXPECT_EQ(got.outcome, Outcome::Candidates);
  EXPECT_EQ(got.types, std::vector<ValueType>{S});
  // Without the merge each overload gives its own type.
  got = overload_return_candidates(b.ctx(), fold, {}, 0, false);
  EXPECT_EQ(got.types, (std::vector<ValueType>{either(S, NIL), S}));
  // The merge gives nothing with an Any; the per-overload collection skips it.
  got = overload_return_candidates(b.ctx(), any_first, {}, 0, true);
  EXPECT_EQ(got.outcome, Outcome::Candidates);
  EXPECT_EQ(got.types, std::vector<ValueType>{S});
  // The merge gives nothing because of the any, and the collection after it skips both overloads.
  // The outcome is then NoType, which is distinct from Fallback: overloads did match, but none of
  // them left a type.
  got = overload_return_candidates(b.ctx(), all_any, {}, 0, true);
  EXPECT_EQ(got.outcome, Outcome::NoType);
  // Outside the set an Any is a candidate like any other.
  got = overload_return_candidates(b.ctx(), all_any, {}, 0, false);
  // Both overloads return any, yet the list holds it once, so equal candidates are not repeated.
  EXPECT_EQ(got.types, std::vector<ValueType>{ANY});
}

TEST(OverloadReturnBindings, OnlyCallsOfTheSameCalleeCount) {
  ContextBuilder b;
  // The three callees have the same type, so only their expression ids can tell them apart.
  const ExprId callee_a = b.constant(ValueType::function());
  const ExprId callee_b = b.constant(ValueType::function());
  const ExprId callee_c = b.constant(ValueType::function());
  const ExprId call_a = b.expr(call_of(callee_a));
  const ExprId call_b = b.expr(call_of(callee_b));
  // Version 0 of `x` comes from the call of `callee_a` and version 1, assigned next, from the call
  // of `callee_b`. The read below is of version 1.
  const SymbolIndex x = b.local("x", b.root(), call_a);
  b.assign(x, b.root(), call_b);
  const ExprId read = b.ref(x, 1);
  // Both calls bind the same name T, to string and to number, so the type in the answer shows
  // which call was used.
  b.ctx().calls.resolved_calls[call_a] = bound({{"T", S}});
  b.ctx().calls.resolved_calls[call_b] = bound({{"T", N}});

  // The latest version's call has another callee: the earlier call of this one answers.
  EXPECT_EQ(overload_return_bindings(b.ctx(), callee_a, read), (BindingMap{{"T", S}}));
  // Here the version being read comes from a call of this very callee, so no earlier version is
  // needed.
  EXPECT_EQ(overload_return_bindings(b.ctx(), callee_b, read), (BindingMap{{"T", N}}));
  // No version comes from a call of this callee: no bindings, not those of some other call.
  EXPECT_EQ(overload_return_bindings(b.ctx(), callee_c, read), std::nullopt);
  // A fallback that reads no symbol.
  EXPECT_EQ(overload_return_bindings(b.ctx(), callee_a, callee_b), std::nullopt);
  // The callee's own recorded bindings come first.
  b.ctx().calls.callee_bindings[callee_c] = {{"T", ValueType::boolean()}, {"U", N}};
  // The same lookup gave nothing before the bindings were recorded, so the recording has to stay
  // after that check.
  EXPECT_EQ(overload_return_bindings(b.ctx(), callee_c, read), (BindingMap{{"T", ValueType::boolean()}, {"U", N}}));
}

TEST(InstantiateOverloadCandidates, SubstitutesThenFillsFromNamedReturns) {
  ContextBuilder b;
  b.ctx().resolve_state.hooks = std::make_shared<testing::FakeResolveHooks>();
  Function iterator;
  // Result 0 is a number and result 1 a string; the different types show which position was read.
  iterator.return_annotations = {N, S};
  const FunctionIndex it = b.function(iterator);
  Function generic;
  generic.return_projections = {{1, annotations::UtilityReturns{"F", std::nullopt}}};
  const FunctionIndex g = b.function(generic);
  const FunctionIndex plain = b.function();
  const ValueType t = ValueType::type_variable("T");

  // T becomes string and is joined with the nil candidate. Without bindings, as in the next check,
  // the type variable is left as it is.
  EXPECT_EQ(instantiate_overload_candidates(b.ctx(), plain, {t, NIL}, 0, BindingMap{{"T", S}}), either(S, NIL));
  EXPECT_EQ(instantiate_overload_candidates(b.ctx(), plain, {t}, 0, std::nullopt), t);
  // Position 2 reads the bound function's return 1 (two past the named entry at 1 is 1).
  const BindingMap f_bound = {{"F", ValueType::function(it)}};
  // The iterator's result 1 is string. It takes the place of the any and nil candidates, while
  // number stays, which gives string|number.
  EXPECT_EQ(instantiate_overload_candidates(b.ctx(), g, {ANY, NIL, N}, 2, f_bound), either(S, N));
  // Without bindings the named returns give nothing and the candidates stay.
  EXPECT_EQ(instantiate_overload_candidates(b.ctx(), g, {NIL, N}, 2, std::nullopt), either(NIL, N));
}

TEST(NarrowOverloadFallback, TruthyBeforeNonNilAndEmptyUnionsStay) {
  const ValueType maybe = ValueType::union_of({S, NIL, ValueType::boolean_literal(false)});
  // From string|nil|false, truthy removes both nil and false, while non-nil removes only nil and
  // leaves string|false. When both conditions are given, truthy wins even if it is listed second.
  // A falsy condition does not narrow the fallback at all.
  EXPECT_EQ(narrow_overload_fallback(maybe, {{{0, narrow::Truthy{}}}}), S);
  EXPECT_EQ(narrow_overload_fallback(maybe, {{{0, narrow::NonNil{}}}}), either(S, ValueType::boolean_literal(false)));
  EXPECT_EQ(narrow_overload_fallback(maybe, {{{1, narrow::NonNil{}}, {0, narrow::Truthy{}}}}), S);
  EXPECT_EQ(narrow_overload_fallback(maybe, {{{0, narrow::Falsy{}}}}), maybe);
  // Nothing in nil is truthy, so the result is the empty union, not a missing type and not the
  // original nil.
  EXPECT_EQ(narrow_overload_fallback(NIL, {{{0, narrow::Truthy{}}}}), ValueType::empty_union());
}

TEST(BranchMergeRule, UnreachableMembersAreDroppedAndStrictMergesWait) {
  ContextBuilder b;
  const ExprId str = b.constant(S);
  const ExprId nil = b.constant(NIL);
  const ExprId untyped = b.expr(Expr::Unknown{});
  // Typed inner expressions whose view has no type: the branch cannot reach the join.
  const ExprId dead_view = b.expr(Expr::NonNilView{nil});
  const ExprId dead_truthy = b.expr(Expr::TruthyView{nil});
  // The view looks like the dead ones, but its inner expression has no type yet, so it counts as
  // unresolved and not as unreachable.
  const ExprId untyped_view = b.expr(Expr::NonNilView{untyped});
  // Returns the id together with a copy of the payload, because the rule takes both and the strict
  // case needs the id to mark the merge.
  const auto merge = [&](std::vector<ExprId> members) {
    const ExprId id = b.expr(Expr::BranchMerge{members});
    const Expr::BranchMerge payload = *b.ctx().expr(id).as<Expr::BranchMerge>();
    return std::pair{id, payload};
  };
  struct Case {
    const char* what;
    std::vector<ExprId> members;
    bool strict;
    std::optional<ValueType> type;
  };
  // Both dead views look at nil: removing nil, or keeping only truthy values, leaves nothing. They
  // drop out and string remains alone, with no any added for them. An untyped view beside nil does
  // count as an unresolved member and gives any.
  const std::vector<Case> cases = {
      {"string and nil", {str, nil}, false, either(S, NIL)},
      {"a dead view is no unresolved member", {str, dead_view, dead_truthy}, false, S},
      {"an untyped view is", {nil, untyped_view}, false, ANY},
      {"untyped and nil", {nil, untyped}, false, ANY},
      {"all untyped", {untyped, untyped_view}, false, ANY},
      {"all untyped, strict", {untyped, untyped_view}, true, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto [id, payload] = merge(c.members);
    // Strictness belongs to the single merge expression, by its id, and has to be recorded before
    // the rule runs. The same two untyped members give any without it and no type with it.
    if (c.strict) b.ctx().merge_exprs.insert(id);
    EXPECT_EQ(resolve_branch_merge(b.ctx(), id, payload), c.type) << c.what;
  }
}

TEST(OverloadReturnRule, ChoosesOverloadsOrFallsBack) {
  ContextBuilder b;
  auto hooks = std::make_shared<testing::FakeResolveHooks>();
  b.ctx().resolve_state.hooks = hooks;
  Function f;
  f.overloads = {return_only_overload({ValueType::boolean_literal(true), S}), return_only_overload({ValueType::boolean_literal(false), NIL})};
  const FunctionIndex fn = b.function(f);
  const ExprId callee = b.constant(ValueType::function(fn));
  const ExprId not_a_function = b.constant(S);
  // The fallback is wider than the overload results by the literal false, so a result that
  // contains false can only have come from the fallback.
  const ExprId fallback = b.constant(ValueType::union_of({S, NIL, ValueType::boolean_literal(false)}));
  const ExprId untyped = b.expr(Expr::Unknown{});
  const std::vector<NarrowSelector> ok_truthy = {{0, narrow::Truthy{}}};
  // No overload meets both conditions: the first returns true at 0 and the second returns nil at
  // 1.
  const std::vector<NarrowSelector> second_non_nil = {{1, narrow::NonNil{}}, {0, narrow::Falsy{}}};

  struct Case {
    const char* what;
    Expr::OverloadReturn expr;
    std::optional<ValueType> type;
  };
  // The expression lists fallback, callee, result position and conditions. When no overload holds,
  // string|nil|false is narrowed by the non-nil condition to string|false, and the falsy condition
  // changes nothing further. A string as callee has no overloads, so the same fallback is narrowed
  // by truthy to string. If the fallback itself has no type, there is nothing to narrow and the
  // result is missing.
  const std::vector<Case> cases = {
      {"read where ok is truthy", {fallback, callee, 1, ok_truthy}, S},
      {"both overloads", {fallback, callee, 1, {}}, either(S, NIL)},
      {"no overload holds: the fallback, non-nil", {fallback, callee, 1, second_non_nil},
       either(S, ValueType::boolean_literal(false))},
      {"a callee that is no function: the fallback, truthy", {fallback, not_a_function, 1, ok_truthy}, S},
      {"an untyped fallback", {untyped, not_a_function, 1, ok_truthy}, std::nullopt},
  };
  // All cases share one hooks object, so the list of functions asked for grows over the loop.
  // Three of the five cases have a function as callee and add an entry each; the two with a string
  // callee add none.
  for (const Case& c : cases) {
    const ExprId id = b.expr(c.expr);
    EXPECT_EQ(resolve_overload_return(b.ctx(), id, c.expr), c.type) << c.what;
  }
  // The function's cross-file facts were asked for each time the callee was a function.
  EXPECT_EQ(hooks->asked, (std::vector<std::uint64_t>(3, fn.value())));
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve
