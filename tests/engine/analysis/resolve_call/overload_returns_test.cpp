// The return type from the chosen overload: its position (with the other functions
// of a union callee joined), else the caller's fallback widened with nil.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "return_fixture.hpp"
#include "engine/analysis/resolve/short_types.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using resolve_call::overload_return_type;

using short_types::S;
using short_types::N;
using short_types::NIL;

core::ResolvedOverload returning(std::vector<ValueType> returns) {
  core::ResolvedOverload o;
  o.returns = std::move(returns);
  return o;
}

// Positions count from 0, so {S, N} answers N at 1 and has nothing at 2, where the fallback takes
// over. Widening changes only a fallback that does not already admit nil: S becomes S or nil,
// while any, nil and a nilable union come back unchanged. A missing fallback stays missing and
// does not turn into nil.
TEST(OverloadReturns, PositionFallbackAndNil) {
  struct Case {
    const char* what;
    std::optional<core::ResolvedOverload> overload;
    std::uint64_t position;
    std::optional<ValueType> fallback;
    bool add_nil;
    std::optional<ValueType> expected;
  };
  const std::vector<Case> cases = {
      {"overload position wins over the fallback", returning({S, N}), 1, ValueType::boolean(), true, N},
      {"past the overload: fallback widened with nil", returning({S, N}), 2, S, true, ValueType::union_of({S, NIL})},
      {"fallback kept without add_nil", returning({S}), 1, S, false, S},
      {"any stays any", std::nullopt, 0, ValueType::any(), true, ValueType::any()},
      {"a nilable fallback stays as it is", std::nullopt, 0, ValueType::union_of({N, NIL}), true,
       ValueType::union_of({N, NIL})},
      {"nil stays nil", std::nullopt, 0, NIL, true, NIL},
      {"nothing at all", std::nullopt, 0, std::nullopt, true, std::nullopt},
  };
  for (const Case& c : cases) {
    ContextBuilder b;
    // Points into the case itself, which outlives the call; null stands for no chosen overload.
    const auto* overload = c.overload ? &*c.overload : nullptr;
    EXPECT_EQ(text_of(overload_return_type(b.ctx(), overload, c.position, {}, c.fallback, c.add_nil, {})),
              text_of(c.expected))
        << c.what;
  }
}

// The overload gives S at both positions and the alternatives declare a single N, so an N in the
// answer shows that an alternative was consulted.
TEST(OverloadReturns, AlternativesJoinOnlyOnTheOverloadPath) {
  ContextBuilder b;
  const FunctionIndex plain = b.function(declaring({N}));
  Function vararg_fn = declaring({N});
  // Lets the one declared return stand for later positions too, which is the only difference from
  // `plain`.
  vararg_fn.has_vararg_return = true;
  const FunctionIndex vararg = b.function(vararg_fn);
  const core::ResolvedOverload o = returning({S, S});
  const std::vector<FunctionIndex> both = {plain, vararg};

  // Position 0: both alternatives give number.
  EXPECT_EQ(text_of(overload_return_type(b.ctx(), &o, 0, both, std::nullopt, false, {})),
            text_of(ValueType::union_of({S, N})));
  // Position 1: only the vararg alternative repeats its last return.
  const std::vector<FunctionIndex> plain_only = {plain};
  // `plain` declares nothing at position 1. It adds neither nil nor a type, so the overload's S
  // stands alone.
  EXPECT_EQ(text_of(overload_return_type(b.ctx(), &o, 1, plain_only, std::nullopt, false, {})), text_of(S));
  const std::vector<FunctionIndex> vararg_only = {vararg};
  EXPECT_EQ(text_of(overload_return_type(b.ctx(), &o, 1, vararg_only, std::nullopt, false, {})),
            text_of(ValueType::union_of({S, N})));
  // The fallback path never consults the alternatives.
  EXPECT_EQ(text_of(overload_return_type(b.ctx(), nullptr, 0, both, S, false, {})), text_of(S));
  // Both alternatives declare number at position 0, yet without an overload or a fallback there is
  // still no answer.
  EXPECT_EQ(text_of(overload_return_type(b.ctx(), nullptr, 0, both, std::nullopt, false, {})), "None");
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
