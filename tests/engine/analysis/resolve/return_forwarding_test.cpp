// Return forwarding: `return g()` gets a return slot per further result of g, each
// defined by a copy of the call selecting it, and g's overloads adapted to the call.
#include <gtest/gtest.h>

#include "engine/analysis/resolve/iteration_steps.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "iteration_fakes.hpp"
#include "resolve_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using resolve::split_multi_value_calls;

// Runs split_multi_value_calls on functions that return a call to two(), whose results are a
// number and a string. Each test builds the IR without resolving it, settles the versions and only
// then splits, so the split's effect on slots, versions and overloads can be read straight from
// the context. The tests cover the new slot, the cases that must stay unchanged and the handling
// of the callee's overloads.
constexpr const char* TWO = "local function two() return 1, \"a\" end\n";

TEST(ReturnForwarding, FurtherResultGetsASlotDefinedByACopyOfTheCall) {
  Resolved r = build_only(std::string(TWO) + "local function f() return two() end\n");
  AnalysisContext& ctx = r.ctx;
  settle_versions(ctx);
  const FunctionIndex f = r.function_named("f");
  const SymbolIndex first_slot = ctx.function(f).rets.at(0);
  // Held by value, because the split adds an expression to the context and the comparison below
  // must not depend on a reference into that storage.
  const Expr::Call original = *ctx.expr(*ctx.version(first_slot, 0).source).as<Expr::Call>();

  const std::vector<VersionKey> added = split_multi_value_calls(ctx);
  ASSERT_EQ(added.size(), 1u);
  const SymbolIndex slot = added[0].first;
  // Each returned key pairs a symbol with a version number, and a fresh slot starts at version 0.
  EXPECT_EQ(added[0].second, 0u);
  EXPECT_EQ(ctx.function(f).rets, (std::vector<SymbolIndex>{first_slot, slot}));
  const auto* name = ctx.symbol(slot).name.function_ret();
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->function, f);
  // Result positions count from 0, so index 1 is the string that two() returns second. The slot's
  // name and the copied call's result_index must agree on it.
  EXPECT_EQ(name->index, 1u);
  const auto* copy = ctx.expr(*ctx.version(slot, 0).source).as<Expr::Call>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->result_index, 1u);
  // The copy stands for a value, so it must not count as a statement call, while callee and range
  // still match the original call.
  EXPECT_FALSE(copy->as_statement);
  EXPECT_EQ(copy->callee, original.callee);
  EXPECT_EQ(copy->range, original.range);
  // Forwarded once: the function now has a slot past position 0.
  EXPECT_TRUE(split_multi_value_calls(ctx).empty());
}

TEST(ReturnForwarding, FunctionsThatAreNotForwarded) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"callee with one result", "local function one() return 1 end\nlocal function f() return one() end\n"},
      {"declared return", std::string(TWO) + "---@return number\nlocal function f() return two() end\n"},
      {"a slot past position 0 already", std::string(TWO) + "local function f() return two(), 1 end\n"},
      {"a later result selected", std::string(TWO) + "local function f() local _, b = two() return b end\n"},
  };
  for (const auto& [what, source] : cases) {
    SCOPED_TRACE(what);
    Resolved r = build_only(source);
    settle_versions(r.ctx);
    // Taken before the split because the starting count differs between cases: `return two(), 1`
    // already has a second slot. An empty result alone would not show that the slot list stayed
    // untouched.
    const std::size_t rets = r.ctx.function(r.function_named("f")).rets.size();
    EXPECT_TRUE(split_multi_value_calls(r.ctx).empty());
    EXPECT_EQ(r.ctx.function(r.function_named("f")).rets.size(), rets);
  }
}

TEST(ReturnForwarding, ReturnOnlyOverloadKeepsTheFunctionOut) {
  Resolved r = build_only(std::string(TWO) + "local function f() return two() end\n");
  core::ResolvedOverload only;
  // The flag is all that is set. The overload has no return types, so its mere presence on f is
  // enough to stop the forwarding, although the same source is forwarded in the first test.
  only.is_return_only = true;
  r.ctx.function_mut(r.function_named("f")).overloads.push_back(only);
  settle_versions(r.ctx);
  EXPECT_TRUE(split_multi_value_calls(r.ctx).empty());
}

TEST(ReturnForwarding, CalleeOverloadsAreCopiedWithTheCallsBindings) {
  auto hooks = std::make_shared<IterationHooks>();
  // A minimal substitution that replaces a type only when the type itself is a variable, without
  // looking inside compound types. With T bound to number, T becomes number and string passes
  // through; an unbound variable stays as it is.
  hooks->substitute = [](const ValueType& type, const BindingMap& bindings) {
    if (!type.is(core::TypeKind::TypeVariable)) return type;
    const auto found = bindings.find(std::string(type.text()));
    return found == bindings.end() ? type : found->second;
  };
  ResolveSetup setup;
  setup.hooks = hooks;
  Resolved r = build_only(std::string(TWO) + "local function f() return two() end\n", setup);
  AnalysisContext& ctx = r.ctx;
  const FunctionIndex two = r.function_named("two");
  const FunctionIndex f = r.function_named("f");
  core::ResolvedOverload generic;
  generic.returns = {ValueType::type_variable("T"), ValueType::string()};
  core::ResolvedOverload plain;
  plain.returns = {ValueType::nil(), ValueType::string()};
  ctx.function_mut(two).overloads = {generic, plain};
  // The source of f's first return slot is the call to two(), and this expression id is the key
  // under which the call's bindings are looked up.
  const ExprId call = *ctx.version(ctx.function(f).rets.at(0), 0).source;
  // Entered by hand, since build_only runs no resolution that would record the callee and its
  // bindings.
  ctx.calls.resolved_calls.insert_or_assign(call, ResolvedCall{{GenericBinding{"T", ValueType::number()}}, two});
  settle_versions(ctx);

  ASSERT_EQ(split_multi_value_calls(ctx).size(), 1u);
  std::vector<std::vector<ValueType>> returns;
  for (const core::ResolvedOverload& o : ctx.function(f).overloads) returns.push_back(o.returns);
  // Both overloads arrive in their original order. (T, string) turns into (number, string) through
  // the binding, and (nil, string) has nothing to replace.
  EXPECT_EQ(returns, (std::vector<std::vector<ValueType>>{{ValueType::number(), ValueType::string()},
                                                          {ValueType::nil(), ValueType::string()}}));
  // The function is also recorded as forwarded, apart from the new slot and the copied overloads.
  EXPECT_TRUE(ctx.resolve_state.forwarded_return_functions.contains(f));
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
