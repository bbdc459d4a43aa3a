// Generic bindings completed from the chosen overload's parameters, and a `fun`-constrained
// generic named by a string rebound to the global function of that name.
#include <gtest/gtest.h>

#include "binding_fixture.hpp"
#include "engine/analysis/resolve/short_types.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using resolve_call::bind_from_chosen_overload;

using short_types::N;
using short_types::S;
using short_types::tv;

// Wraps the parameter types in a choice whose overload is set. A `nullopt` entry stands for a
// parameter without a type, and `self_offset` is the number of leading parameters that no argument
// fills.
OverloadChoice choice_of(std::vector<std::optional<ValueType>> params, std::uint64_t self_offset = 0) {
  core::ResolvedOverload o;
  for (std::optional<ValueType>& p : params) o.params.push_back({"p", std::move(p), false});
  OverloadChoice c;
  c.chosen = std::move(o);
  c.self_offset = self_offset;
  return c;
}

// The argument is an `N` against a parameter of type `T`. An existing binding for `T` survives
// only if it came from an argument; one that merely repeats the constraint gives way to the actual
// type.
TEST(ChosenOverloadBinding, ATypeVariableParameterBindsUnlessAnArgumentAlreadyDid) {
  struct Case {
    const char* what;
    std::optional<ValueType> before;
    bool constraint_default;
    ValueType expected;
  };
  const std::vector<Case> cases = {
      {"unbound", std::nullopt, false, N},
      {"bound only to its constraint", S, true, N},
      {"bound from an argument", S, false, S},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    BindingFixture fx;
    const FunctionIndex f = fx.function({}, {}, {{"T", std::nullopt}});
    const std::vector<ExprId> args = {fx.arg(N)};
    CallBindings out;
    if (tc.before) out.bindings.emplace("T", *tc.before);
    // This mark is the only difference between the second and third rows, which both start with
    // `T` bound to `S`. With it `T` becomes `N`; without it `S` stays.
    if (tc.constraint_default) out.constraint_bound_names.insert("T");
    fx.ready();
    bind_from_chosen_overload(fx.ctx(), f, choice_of({tv("T")}), args, out);
    EXPECT_EQ(out.bindings.at("T"), tc.expected);
    EXPECT_FALSE(out.constraint_bound_names.contains("T"));
    // The argument index is recorded only when this call makes the binding. In the third row
    // nothing was recorded beforehand, so `at` would throw.
    if (!tc.before || tc.constraint_default) {
      EXPECT_EQ(out.binding_arguments.at("T"), 0u);
    }
  }
}

// With an offset of 1, argument 0 lines up with parameter 1. `U` therefore takes `N`, while `T`
// belongs to the self slot, has no argument and stays unbound.
TEST(ChosenOverloadBinding, ASelfParameterShiftsTheArguments) {
  BindingFixture fx;
  const FunctionIndex f = fx.function({}, {}, {{"T", std::nullopt}, {"U", std::nullopt}});
  const std::vector<ExprId> args = {fx.arg(N)};
  CallBindings out;
  fx.ready();
  bind_from_chosen_overload(fx.ctx(), f, choice_of({tv("T"), tv("U")}, 1), args, out);
  EXPECT_FALSE(out.bindings.contains("T"));
  EXPECT_EQ(out.bindings.at("U"), N);
}

// The variables sit inside the parameter types here, so binding has to look into the tables and
// functions that the indices refer to: elements `T` against elements `S`, and a callback returning
// `R` against one returning `N`.
TEST(ChosenOverloadBinding, ArraysAndCallbacksBindFromWhatTheArgumentHolds) {
  BindingFixture fx;
  TableInfo array_of_t;
  array_of_t.value_type = tv("T");
  const TableIndex param_table = fx.b.table(std::move(array_of_t));
  TableInfo strings;
  strings.value_type = S;
  const TableIndex argument_table = fx.b.table(std::move(strings));
  Function returns_r;
  returns_r.return_annotations = {tv("R")};
  const FunctionIndex callback_param = fx.b.function(std::move(returns_r));
  Function returns_number;
  returns_number.return_annotations = {N};
  const FunctionIndex callback_arg = fx.b.function(std::move(returns_number));
  // The function has generics but no parameters of its own, so both bindings have to come from the
  // parameters of the chosen overload.
  const FunctionIndex f = fx.function({}, {}, {{"T", std::nullopt}, {"R", std::nullopt}});
  const std::vector<ExprId> args = {fx.arg(ValueType::table(argument_table)),
                                    fx.arg(ValueType::function(callback_arg))};
  CallBindings out;
  fx.ready();
  bind_from_chosen_overload(fx.ctx(), f,
                            choice_of({ValueType::table(param_table), ValueType::function(callback_param)}), args,
                            out);
  EXPECT_EQ(out.bindings.at("T"), S);
  // How a name was bound is kept apart from its type: `T` is marked as taken from an element and
  // `R` as inferred from a callback's return.
  EXPECT_TRUE(out.element_bound_names.contains("T"));
  EXPECT_EQ(out.binding_arguments.at("T"), 0u);
  EXPECT_EQ(out.bindings.at("R"), N);
  EXPECT_TRUE(out.inferred_names.contains("R"));
}

// The generic `F` starts out bound to the string literal that was passed. If a global of that name
// resolves to a function, the binding is replaced by that function; otherwise the literal stays.
TEST(ChosenOverloadBinding, AFunctionGenericNamedByAStringBecomesThatFunction) {
  struct Case {
    const char* what;
    const char* text;
    bool found;
  };
  for (const Case& tc : std::vector<Case>{{"a global function", "Helper", true}, {"no such name", "Nothing", false}}) {
    SCOPED_TRACE(tc.what);
    BindingFixture fx;
    const FunctionIndex helper = fx.function({});
    const SymbolIndex global = fx.b.global("Helper");
    fx.b.resolve(global, 0, ValueType::function(helper));
    // The `function()` constraint on `F` is what makes the string a candidate for this lookup.
    const FunctionIndex f = fx.function({}, {}, {{"F", ValueType::function()}});
    const std::vector<ExprId> args = {fx.string_arg(tc.text)};
    CallBindings out;
    out.bindings.emplace("F", ValueType::string_literal(tc.text));
    // Ties `F` to argument 0, the expression that holds the string, as if ordinary argument
    // binding had already run.
    out.binding_arguments.emplace("F", 0);
    fx.ready();
    // No overload was chosen: only the string rule runs.
    bind_from_chosen_overload(fx.ctx(), f, OverloadChoice{}, args, out);
    EXPECT_EQ(out.bindings.at("F"),
              tc.found ? ValueType::function(helper) : ValueType::string_literal(tc.text));
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
