// Return-only overload consolidation of one function's overload list, and over a context.
#include <gtest/gtest.h>

#include "engine/analysis/resolve/closing_steps.hpp"
#include "engine/analysis/resolve/return_positions.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ResolvedOverload;
using core::ValueType;
using Returns = std::vector<ValueType>;

// Exercises the consolidation of return-only overloads, first on bare lists and then over a whole
// context. Return-only lists that differ in at most one position are merged into one, and a list
// left alone by such merging is removed. Remaining lists may then absorb narrower ones, while
// ordinary overloads are kept throughout. The helpers build both kinds of overload, and results
// are compared as printed shapes in order.
ResolvedOverload return_only(Returns returns) {
  ResolvedOverload o;
  o.returns = std::move(returns);
  o.is_return_only = true;
  return o;
}

// The parameter and the unset is_return_only flag make this a callable signature. Parameters are
// not printed by overload_shapes, so the comparisons cover only kind, return types and order.
ResolvedOverload ordinary(Returns returns) {
  ResolvedOverload o;
  o.returns = std::move(returns);
  o.params.push_back({"x", ValueType::number(), false});
  return o;
}

// The return lists in order, ordinary overloads marked by a leading "call:" entry.
std::vector<std::string> overload_shapes(const std::vector<ResolvedOverload>& overloads) {
  std::vector<std::string> out;
  for (const ResolvedOverload& o : overloads) {
    std::string text = o.is_return_only ? "" : "call:";
    // The separator after each type keeps list lengths visible: (number) prints one entry and
    // (number, string) prints two.
    for (const ValueType& t : o.returns) text += core::to_debug_string(t) + ";";
    out.push_back(text);
  }
  return out;
}

// Takes the list by value, because consolidation edits it in place and callers still need their
// input, as the with_any check does.
std::vector<std::string> consolidated(std::vector<ResolvedOverload> overloads) {
  resolve::consolidate_return_only_overloads(overloads);
  return overload_shapes(overloads);
}

// True once return-list absorption is built (the file beside this step provides it).
const ValueType N = ValueType::number();
const ValueType S = ValueType::string();
const ValueType NIL = ValueType::nil();
const ValueType B = ValueType::boolean();

TEST(ReturnOnlyOverloads, MergesAndDrops) {
  const ValueType T = ValueType::type_variable("T");
  const ValueType A = ValueType::any();
  struct Case {
    const char* what;
    std::vector<ResolvedOverload> in;
    std::vector<ResolvedOverload> out;
  };
  // In the second case (number, string) and (number, nil) differ only at position 1, so they merge
  // into (number, string|nil). That list is then the only return-only overload left and is
  // dropped, giving an empty result. The first case also has one return-only list, but no merge
  // produced it, so it stays. In the last case (string, number) and (boolean, number) merge at
  // index 0 across the unrelated list between them, and two lists remain, so neither is dropped.
  const std::vector<Case> cases = {
      {"a single return-only overload stays", {return_only({N})}, {return_only({N})}},
      {"one differing position merges, and the lone survivor goes",
       {return_only({N, S}), return_only({N, NIL})},
       {}},
      {"three identical lists leave one, which goes", {return_only({N}), return_only({N}), return_only({N})}, {}},
      {"two differing positions are never merged",
       {return_only({N, S}), return_only({S, N})},
       {return_only({N, S}), return_only({S, N})}},
      {"Any blocks the merge", {return_only({N, A}), return_only({N, S})}, {return_only({N, A}), return_only({N, S})}},
      {"a type variable blocks the merge",
       {return_only({T}), return_only({S})},
       {return_only({T}), return_only({S})}},
      {"lists of different lengths stay", {return_only({N}), return_only({N, S})}, {return_only({N}), return_only({N, S})}},
      {"merges go on until no pair is left: three lists become one",
       {return_only({N, S}), return_only({N, B}), return_only({N, NIL})},
       {}},
      {"ordinary overloads are never merged or removed",
       {ordinary({N}), return_only({S}), ordinary({N}), return_only({S})},
       {ordinary({N}), ordinary({N})}},
      {"a merge keeps the merged list where the first one stood",
       {return_only({S, N}), return_only({N, S}), return_only({B, N})},
       {return_only({ValueType::union_of({S, B}), N}), return_only({N, S})}},
  };
  // Inputs and expectations go through the same printer, so a mismatch shows readable type lists
  // under the case's name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(consolidated(c.in), overload_shapes(c.out));
  }
}

TEST(ReturnOnlyOverloads, AbsorptionRebuildsAfterOrdinaryOverloads) {
  // Both positions admit nil, so narrowing either one alone would not reach (string, number).
  // Folding strips nil from both at once. The expected list also shows the new order: the ordinary
  // overloads come first, followed by the surviving return-only lists.
  const ValueType S_OR_NIL = ValueType::union_of({S, NIL});
  const ValueType N_OR_NIL = ValueType::union_of({N, NIL});
  // (string|nil, number|nil) absorbs (string, number), which differs in two places and so
  // was not merged; (boolean, string) stays beside it.
  EXPECT_EQ(consolidated({return_only({S_OR_NIL, N_OR_NIL}), ordinary({B}), return_only({S, N}),
                          return_only({B, S}), ordinary({N})}),
            overload_shapes({ordinary({B}), ordinary({N}), return_only({S, N}), return_only({B, S})}));
  // Any anywhere stops the absorption for the whole function.
  const std::vector<ResolvedOverload> with_any = {return_only({S_OR_NIL, N_OR_NIL}), return_only({S, N}),
                                                  return_only({ValueType::any(), B})};
  // The list holding Any takes no part in the possible fold of the first two, yet it keeps them
  // apart. The output must equal the input in order as well as content.
  EXPECT_EQ(consolidated(with_any), overload_shapes(with_any));
}

TEST(ReturnOnlyOverloads, OwnFunctionsOnly) {
  TestStoreBuilder store;
  model::Function shared_f;
  // The same identical pair is given to a store function and to one owned by the context, so any
  // difference in outcome comes from ownership alone.
  shared_f.overloads = {return_only({N}), return_only({N})};
  const FunctionIndex shared = store.function(shared_f);
  ContextBuilder b(store.build());
  model::Function own;
  own.overloads = {return_only({N}), return_only({N})};
  const FunctionIndex mine = b.function(own);
  resolve::consolidate_return_only_overloads(b.ctx());
  // The two equal lists collapse into one, and that lone survivor is removed too, leaving no
  // overloads.
  EXPECT_TRUE(b.ctx().function(mine).overloads.empty());
  EXPECT_EQ(b.ctx().function(shared).overloads.size(), 2u);
  // The store function must not even be copied into the context, which an unchanged overload count
  // alone would not reveal.
  EXPECT_TRUE(b.ctx().shared_function_copies.empty());
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
