// Narrowed arguments: the argument a call narrows with and without a self parameter,
// the three answers of the forwarded-argument comparison, and the parameter reference
// found through the narrowing views.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using resolve_call::ForcedExprType;

// Builds a callee whose lone ordinary parameter is `value`, preceded by `self` only when asked.
// `narrows_arg` is stored as given and is not checked against the parameter count, so a case may
// pass 2 for a one-parameter function.
FunctionIndex narrowing(ContextBuilder& b, bool self_param, std::optional<std::uint64_t> narrows_arg) {
  Function f;
  if (self_param) f.args.push_back(b.local("self", b.root()));
  f.args.push_back(b.local("value", b.root()));
  f.narrows_arg = narrows_arg;
  return b.function(std::move(f));
}

// The stored position counts `self` as 0 even for a function that declares none. The expected
// index is therefore `narrows_arg`, less one when there is no self parameter, less one more for a
// colon call, whose receiver is not in the argument list. Without self, 2 on a colon call gives 2
// - 1 - 1 = 0. A result below zero means the receiver or nothing is narrowed, and the answer is
// nullopt.
TEST(NarrowedArgumentIndex, CountsTheReceiverAndTheSelfParameter) {
  struct Case {
    bool self_param;
    std::optional<std::uint64_t> narrows_arg;
    bool colon;
    std::optional<std::uint64_t> want;
  };
  const std::vector<Case> cases = {
      {true, 1, true, 0},   {true, 1, false, 1},  {true, 0, true, std::nullopt},
      {true, 0, false, 0},  {false, 1, true, std::nullopt}, {false, 2, true, 0},
      {false, 1, false, 0}, {false, 0, false, std::nullopt}, {false, std::nullopt, false, std::nullopt},
  };
  for (const Case& c : cases) {
    ContextBuilder b;
    const FunctionIndex f = narrowing(b, c.self_param, c.narrows_arg);
    // In the failure text 99 stands for a case without a narrowed position; it is never passed to
    // the code under test.
    EXPECT_EQ(resolve_call::narrowed_argument_index(b.ctx(), f, c.colon), c.want)
        << c.self_param << " " << c.narrows_arg.value_or(99) << " " << c.colon;
  }
}

TEST(NarrowedArgumentIndex, ReadsARedirectedFunctionFirst) {
  ContextBuilder b;
  const FunctionIndex stand_in = narrowing(b, false, std::nullopt);
  const FunctionIndex real = narrowing(b, false, 2);
  EXPECT_EQ(resolve_call::narrowed_argument_index(b.ctx(), stand_in, false), std::nullopt);
  // The same call is asked before and after this entry, so the redirect has to be looked up at
  // query time. Afterwards the answer comes from `real`: position 2 without self on a plain call
  // is 2 - 1 = 1.
  b.ctx().deferred.own_function_for_shared[stand_in] = real;
  EXPECT_EQ(resolve_call::narrowed_argument_index(b.ctx(), stand_in, false), 1u);
}

// The callee has `self` and narrows position 1, so it narrows argument 1 on a plain call and
// argument 0 on a colon call. Forwarding argument 0 thus differs in the first form and matches in
// the second. A callee with no type yet must stay NoEntry, while one known not to be a function is
// already a definite Differs.
TEST(ForcedExprType, AnswersNoEntryMatchesOrDiffers) {
  enum class Callee { Narrowing, Untyped, NotAFunction };
  struct Case {
    std::string name;
    std::optional<std::uint64_t> forwarded;
    Callee callee;
    bool colon;
    ForcedExprType want;
  };
  const std::vector<Case> cases = {
      {"no forwarded argument", std::nullopt, Callee::Narrowing, false, ForcedExprType::NoEntry},
      {"callee without a type yet", 0, Callee::Untyped, false, ForcedExprType::NoEntry},
      {"forwards the narrowed argument", 1, Callee::Narrowing, false, ForcedExprType::Matches},
      {"a colon call shifts the narrowed argument", 0, Callee::Narrowing, true, ForcedExprType::Matches},
      {"forwards another argument", 0, Callee::Narrowing, false, ForcedExprType::Differs},
      {"callee is not a function", 0, Callee::NotAFunction, false, ForcedExprType::Differs},
  };
  for (const Case& c : cases) {
    ContextBuilder b;
    const FunctionIndex f = narrowing(b, true, 1);
    Expr::Call call;
    switch (c.callee) {
      // The function type sits inside a secret wrapper, so a Matches answer also requires the
      // comparison to look through that wrapper.
      case Callee::Narrowing: call.callee = b.constant(ValueType::secret(ValueType::function(f))); break;
      case Callee::Untyped: call.callee = b.ref(b.local("g", b.root()), 0); break;
      case Callee::NotAFunction: call.callee = b.constant(ValueType::number()); break;
    }
    call.method_call = c.colon;
    const ExprId id = b.expr(std::move(call));
    // Tests presence, not value: forwarding argument 0 is a real entry and must be recorded.
    if (c.forwarded) b.ctx().call_returns_argument[id] = *c.forwarded;
    EXPECT_EQ(resolve_call::forced_expr_type(b.ctx(), id), c.want) << c.name;
  }
  ContextBuilder b;
  const ExprId not_a_call = b.constant(ValueType::number());
  // With an entry present but no call behind the id, the answer is Differs and not NoEntry.
  b.ctx().call_returns_argument[not_a_call] = 0;
  EXPECT_EQ(resolve_call::forced_expr_type(b.ctx(), not_a_call), ForcedExprType::Differs);
}

// The views are nested four deep, so the search must keep unwrapping until it reaches the
// reference and then return that reference's symbol and version. Membership in the set is tested
// on the symbol alone, which is why `q` and the empty set both yield nullopt.
TEST(CandidateParamRef, LooksThroughNarrowingViewsButNotTheFalsyView) {
  ContextBuilder b;
  const SymbolIndex param = b.local("p", b.root());
  const SymbolIndex other = b.local("q", b.root());
  const ExprId ref = b.ref(param, 0);
  // Serves twice: as the second operand of the class narrowing, and as an expression that is no
  // reference at all.
  const ExprId witness = b.constant(ValueType::table());
  const IdSet<SymbolIndex> candidates{param};
  struct Case {
    std::string name;
    ExprId expr;
    IdSet<SymbolIndex> set;
    std::optional<VersionKey> want;
  };
  const std::vector<Case> cases = {
      {"the reference itself", ref, candidates, VersionKey{param, 0}},
      {"through every view",
       b.expr(Expr::SameAs{b.expr(Expr::NonNilView{b.expr(Expr::TruthyView{b.expr(Expr::ClassNarrow{ref, witness})})})}),
       candidates, VersionKey{param, 0}},
      {"not through a falsy view", b.expr(Expr::FalsyView{ref}), candidates, std::nullopt},
      {"not a candidate", b.ref(other, 0), candidates, std::nullopt},
      {"an empty set holds nothing", ref, {}, std::nullopt},
      {"not a reference", witness, candidates, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_call::candidate_param_ref(b.ctx(), c.expr, c.set), c.want) << c.name;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
