// Return-list absorption, merged return positions of overloads and named return types.
#include "engine/analysis/resolve/return_positions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "short_types.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

using core::ResolvedOverload;
using core::ValueType;
using namespace testing::short_types;
using testing::ContextBuilder;

// Tests three helpers that work out types by return position. absorb_return_list folds one list
// into another when the only thing lost is nil, and merged_return_slot_type builds on such folds
// to give one type for a position across several overloads. named_return_type instead reads the
// declared returns of a function bound to a name. The first two are tested on plain values, the
// last needs a context holding the functions.
TEST(AbsorbReturnList, FoldsOnlyNilNarrowings) {
  struct Case {
    const char* what;
    ReturnLists lists;
    // Both numbers are indices into lists. They are not interchangeable: the absorbing list is the
    // one that gives up nil, and the absorbed one disappears.
    std::size_t absorbing;
    std::size_t absorbed;
    bool folded;
    ReturnLists after;
  };
  // For (string|nil, number) and (string, number), position 0 loses its nil and one list, (string,
  // number), remains. At least one such narrowing is required, so equal lists are left as two.
  // Where the lists differ otherwise, the absorbing side wins: number against the literal 1 stays
  // number.
  const std::vector<Case> cases = {
      {"nil narrowed away", {{or_nil(S), N}, {S, N}}, 0, 1, true, {{S, N}}},
      {"nil as the only difference", {{or_nil(S)}, {NIL}}, 0, 1, false, {{or_nil(S)}, {NIL}}},
      {"different lengths", {{or_nil(S)}, {S, N}}, 0, 1, false, {{or_nil(S)}, {S, N}}},
      {"equal lists", {{S, N}, {S, N}}, 0, 1, false, {{S, N}, {S, N}}},
      {"the absorbed type must fit", {{or_nil(S)}, {N}}, 0, 1, false, {{or_nil(S)}, {N}}},
      {"other differences neither stop nor change",
       {{or_nil(S), N}, {S, ValueType::number_literal("1")}}, 0, 1, true, {{S, N}}},
      {"a wider union keeps its other members",
       {{ValueType::union_of({S, N, NIL})}, {ValueType::union_pair(S, N)}}, 0, 1, true,
       {{ValueType::union_pair(S, N)}}},
      {"the absorbed list may come first", {{S, N}, {or_nil(S), N}}, 1, 0, true, {{S, N}}},
      {"a list does not absorb itself", {{or_nil(S)}}, 0, 0, false, {{or_nil(S)}}},
  };
  for (const Case& c : cases) {
    // The fold edits its argument in place and the cases are const, so each run works on its own
    // copy. Refused folds must leave that copy unchanged.
    ReturnLists lists = c.lists;
    EXPECT_EQ(absorb_return_list(lists, c.absorbing, c.absorbed), c.folded) << c.what;
    EXPECT_EQ(lists, c.after) << c.what;
  }
}

TEST(AbsorbReturnList, AnIndexPastTheEndIsABrokenInvariant) {
  ReturnLists lists = {{S}};
  // With one list, index 1 is the first invalid value. The two calls put the bad index in each
  // argument in turn, so both are shown to be checked.
  EXPECT_THROW(absorb_return_list(lists, 0, 1), platform::InvariantError);
  EXPECT_THROW(absorb_return_list(lists, 3, 0), platform::InvariantError);
}

// The tail flag is off by default. When it is on, the last return type stands for further
// positions as well.
ResolvedOverload returning(std::vector<ValueType> returns, bool vararg_tail = false) {
  ResolvedOverload o;
  o.returns = std::move(returns);
  o.is_return_only = true;
  o.has_vararg_tail = vararg_tail;
  return o;
}

// The candidates are pointers into the caller's vector, which outlives the call, so no overload is
// copied.
std::optional<ValueType> merged(const std::vector<ResolvedOverload>& overloads, std::uint64_t position) {
  std::vector<const ResolvedOverload*> candidates;
  for (const ResolvedOverload& o : overloads) candidates.push_back(&o);
  return merged_return_slot_type(candidates, position);
}

// Lists are first brought to a common length, then folded, and what remains is joined at the asked
// position. The first expectation shows that a fold is needed for an answer: both lists have
// string at position 0, yet no type comes out.
TEST(MergedReturnSlotType, PadsFoldsAndJoins) {
  // (string) is padded to (string, nil); neither list folds into (string, number).
  EXPECT_EQ(merged({returning({S}), returning({S, N})}, 0), std::nullopt);
  // The fold leaves only (string, number), so position 0 reads string without nil. The next check
  // swaps the lists and reads the other position, so the fold works in either order.
  EXPECT_EQ(merged({returning({or_nil(S), N}), returning({S, N})}, 0), S);
  EXPECT_EQ(merged({returning({S, N}), returning({or_nil(S), N})}, 1), N);
  // A position past every list is nil.
  EXPECT_EQ(merged({returning({or_nil(S), N}), returning({S, N})}, 4), NIL);
  // Any anywhere gives no type.
  EXPECT_EQ(merged({returning({or_nil(S), ValueType::any()}), returning({S, N})}, 0), std::nullopt);
  // A vararg tail repeats its last return: (number) is (number, number, number) here.
  EXPECT_EQ(merged({returning({N}, true), returning({or_nil(N), N, N})}, 2), N);
  // What stays unfolded is joined, equal types once.
  EXPECT_EQ(merged({returning({or_nil(S)}), returning({S}), returning({N})}, 0), ValueType::union_pair(S, N));
  // A fold anywhere restarts the scan: the third list folds into the result of the first fold.
  EXPECT_EQ(merged({returning({or_nil(S), or_nil(N)}), returning({S, or_nil(N)}), returning({S, N})}, 1), N);
}

TEST(NamedReturnType, FollowsTheBoundFunctionsDeclaredReturns) {
  ContextBuilder b;
  Function three;
  three.return_annotations = {N, S, ValueType::boolean()};
  const FunctionIndex a = b.function(three);
  Function repeating;
  repeating.return_annotations = {N, S};
  // The last declared return, string here, repeats for positions past the end.
  repeating.has_vararg_return = true;
  const FunctionIndex r = b.function(repeating);
  Function one;
  one.return_annotations = {N};
  const FunctionIndex o = b.function(one);

  // The key is the position where the returns of F begin, so a position is looked up in F's
  // declaration after subtracting it.
  const NamedReturns at_zero = {{0, annotations::UtilityReturns{"F", std::nullopt}}};
  const NamedReturns at_two = {{2, annotations::UtilityReturns{"F", std::nullopt}}};
  // Names the same function at the same position but refers to its parameters, which must give no
  // return type.
  const NamedReturns params_form = {{0, annotations::UtilityParams{"F"}}};
  const BindingMap to_a = {{"F", ValueType::function(a)}};
  const BindingMap to_r = {{"F", ValueType::function(r)}};
  const BindingMap to_o = {{"F", ValueType::function(o)}};
  const BindingMap to_string = {{"F", S}};
  const BindingMap other = {{"G", ValueType::function(a)}};
  // An empty map is tested apart from a null pointer and from a map that binds only G. All three
  // leave F unbound.
  const BindingMap none;

  EXPECT_EQ(named_return_type(b.ctx(), at_zero, 2, &to_a), ValueType::boolean());
  // Position 2 lies past (number, string), and the repeating tail answers with string. The next
  // check asks the same of a function with one return and no tail, which gives no type.
  EXPECT_EQ(named_return_type(b.ctx(), at_zero, 2, &to_r), S);
  EXPECT_EQ(named_return_type(b.ctx(), at_zero, 2, &to_o), std::nullopt);
  // Position 3 minus the start 2 is index 1, the string of function a. Position 1 in the next
  // check lies before the start, so it has no type.
  EXPECT_EQ(named_return_type(b.ctx(), at_two, 3, &to_a), S);
  EXPECT_EQ(named_return_type(b.ctx(), at_two, 1, &to_a), std::nullopt);
  EXPECT_EQ(named_return_type(b.ctx(), at_zero, 0, nullptr), std::nullopt);
  EXPECT_EQ(named_return_type(b.ctx(), at_zero, 0, &none), std::nullopt);
  EXPECT_EQ(named_return_type(b.ctx(), at_zero, 0, &other), std::nullopt);
  // F is bound here, but to a string, which has no declared returns to read.
  EXPECT_EQ(named_return_type(b.ctx(), at_zero, 0, &to_string), std::nullopt);
  EXPECT_EQ(named_return_type(b.ctx(), params_form, 0, &to_a), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve
