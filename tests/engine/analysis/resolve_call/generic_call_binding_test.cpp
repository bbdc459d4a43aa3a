// Generic binding of a call: direct bindings from parameter types, annotation matching
// (and which argument it credits), variadic waits, the returns projection, constraint
// defaults, narrowed arguments and the parents of a created class.
#include <gtest/gtest.h>

#include "binding_fixture.hpp"
#include "engine/analysis/resolve/short_types.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using resolve_call::BindCallInputs;
using resolve_call::bind_call_generics;

using short_types::N;
using short_types::S;
using short_types::tv;

// One call of f under test. A test fills f and args through fx, may seed out with bindings that
// exist before the call, then runs bind and reads the results from out.
struct Call {
  BindingFixture fx;
  FunctionIndex f;
  std::vector<ExprId> args;
  // Filled by bind from the function, so a test sets annotations and generics on the function and
  // not here.
  std::vector<annotations::AnnotationType> annotations;
  std::vector<GenericParam> generics;
  CallBindings out;

  // Derives the inputs from the function as it stands at this moment, so changes to the function
  // must come before this call. The result is true when the call has to wait for untyped
  // arguments, as in the variadic cases below.
  bool bind(std::uint64_t param_offset = 0, bool is_method = false) {
    fx.ready();
    const Function& fn = fx.ctx().function(f);
    annotations = fn.param_annotations;
    generics = fn.generics;
    BindCallInputs in;
    in.function = f;
    in.callee = fx.arg(ValueType::function(f));
    in.args = args;
    // The declared parameters are the fixed ones. With one parameter, the argument at index 1 is
    // the first that counts as extra.
    in.fixed_params = fn.args.size();
    in.annotations = annotations;
    in.generics = generics;
    in.defclass = fn.defclass;
    in.param_offset = param_offset;
    in.is_method = is_method;
    return bind_call_generics(fx.ctx(), in, out);
  }
  // False both for a missing name and for a different type, so a test that wants a name unbound
  // looks into out.bindings itself.
  bool bound_to(std::string_view name, const ValueType& t) const {
    auto it = out.bindings.find(name);
    return it != out.bindings.end() && it->second == t;
  }
  // Index in args, counted from 0, of the argument credited with the binding. None if the name has
  // no credited argument, even when it is bound.
  std::optional<std::uint64_t> argument_of(std::string_view name) const {
    auto it = out.binding_arguments.find(name);
    return it == out.binding_arguments.end() ? std::nullopt : std::optional<std::uint64_t>(it->second);
  }
};

// The parameter mentions T, but the function declares no generics, so T is not taken up and out
// still equals a default CallBindings, even for a method call.
TEST(GenericCallBinding, AFunctionWithoutGenericsWritesNothing) {
  Call c;
  c.f = c.fx.function({c.fx.param("a", tv("T"))});
  c.args = {c.fx.arg(N)};
  EXPECT_FALSE(c.bind(0, true));
  EXPECT_EQ(c.out, CallBindings{});
}

// One argument against one parameter type: what T binds to, and whether it counts as inferred.
struct DirectCase {
  const char* what;
  ValueType param;
  ValueType argument;
  std::optional<ValueType> expected;  // none: T stays unbound
  // Whether T is listed in inferred_names; read only when expected holds a type.
  bool inferred = true;
};

// In the T|nil cases the nil on both sides cancels out: string|nil leaves string for T, while nil
// alone leaves nothing and T stays unbound. A bound T is credited to argument 0 even where it does
// not count as inferred, as with the class instance.
TEST(GenericCallBinding, DirectBindingsFollowTheParameterType) {
  // The type is built before a fixture exists, so it relies on the table that each case adds below
  // having index 0.
  const ValueType instance = ValueType::table(TableIndex(0));
  const std::vector<DirectCase> cases = {
      {"plain type variable", tv("T"), N, N},
      {"T|nil from string|nil takes the rest", ValueType::union_of({tv("T"), ValueType::nil()}),
       ValueType::union_of({S, ValueType::nil()}), S},
      {"T|nil from nil binds nothing", ValueType::union_of({tv("T"), ValueType::nil()}), ValueType::nil(),
       std::nullopt},
      {"secret<T> takes the unwrapped type", ValueType::secret(tv("T")), ValueType::secret(N), N},
      {"empty union argument binds nothing", tv("T"), ValueType::empty_union(), std::nullopt},
      {"a class instance is bound but not inferred", tv("T"), instance, instance, false},
  };
  for (const DirectCase& tc : cases) {
    SCOPED_TRACE(tc.what);
    Call c;
    c.fx.b.table();  // the class of `instance`
    c.f = c.fx.function({c.fx.param("a", tc.param)}, {}, {{"T", std::nullopt}});
    c.args = {c.fx.arg(tc.argument)};
    EXPECT_FALSE(c.bind());
    if (!tc.expected) {
      EXPECT_FALSE(c.out.bindings.contains("T"));
      continue;
    }
    EXPECT_TRUE(c.bound_to("T", *tc.expected));
    EXPECT_EQ(c.argument_of("T"), 0u);
    EXPECT_EQ(c.out.inferred_names.contains("T"), tc.inferred);
  }
}

TEST(GenericCallBinding, ArgumentsMeetParametersByPosition) {
  // An untyped first argument leaves U to the second, which meets the second version of a repeated name.
  Call c;
  // Both parameters share this one symbol, and the place in the list picks the version: the first
  // parameter reads version 0, typed T, and the second reads version 1, typed U.
  const SymbolIndex underscore = c.fx.param("_", tv("T"));
  // Adds the second version, which the next line types as U. Without it the repeated name would
  // have no version of its own for the second parameter.
  c.fx.b.assign(underscore, c.fx.b.root());
  c.fx.b.resolve(underscore, 1, tv("U"));
  c.f = c.fx.function({underscore, underscore}, {}, {{"T", std::nullopt}, {"U", std::nullopt}});
  c.args = {c.fx.untyped(), c.fx.arg(S)};
  c.bind();
  // An untyped argument binds nothing, and the string after it must not slide forward to T.
  EXPECT_FALSE(c.out.bindings.contains("T"));
  EXPECT_TRUE(c.bound_to("U", S));
  EXPECT_EQ(c.argument_of("U"), 1u);
}

// The argument's type is plain string, but K is constrained by keyof, so K binds to the literal
// type made from the argument's text. Bound to string, K would no longer tell which key was
// passed.
TEST(GenericCallBinding, AKeyOfGenericKeepsTheLiteralKey) {
  Call c;
  c.f = c.fx.function({c.fx.param("key", tv("K"))}, {}, {{"K", std::nullopt}});
  // The constraint exists only as raw text; the generic itself was declared above without a
  // constraint type.
  c.fx.b.ctx().function_mut(c.f).generic_constraints_raw = {{"K", std::string("keyof Item")}};
  const ExprId key = c.fx.b.constant(S);
  // The text of a literal is kept apart from its type, under the id of its expression, so the type
  // string alone does not carry it.
  c.fx.ctx().string_values.insert_or_assign(key, "name");
  c.args = {key};
  c.bind();
  EXPECT_TRUE(c.bound_to("K", ValueType::string_literal("name")));
}

TEST(GenericCallBinding, OnlyNamesTheMatcherBoundAreCreditedToTheArgument) {
  // R came from the receiver before the arguments: matching `fun(x: R): U` against the
  // second argument binds U, and R must keep no argument (it would lose its expectation).
  Call c;
  const ValueType callback_type = ValueType::function(c.fx.function({c.fx.param("x", N)}));
  c.f = c.fx.function({c.fx.param("a"), c.fx.param("b")}, {"", "U"}, {{"R", std::nullopt}, {"U", std::nullopt}});
  c.args = {c.fx.arg(S), c.fx.arg(callback_type)};
  // Seeds out before bind, so R is already present when the second argument is matched and must
  // not be counted among the names that this match added.
  c.out.bindings.emplace("R", N);
  c.bind();
  EXPECT_TRUE(c.bound_to("U", callback_type));
  EXPECT_EQ(c.argument_of("U"), 1u);
  EXPECT_TRUE(c.out.inferred_names.contains("U"));
  EXPECT_FALSE(c.argument_of("R").has_value());
  EXPECT_FALSE(c.out.inferred_names.contains("R"));
}

// One call with a single fixed parameter, whose extra arguments feed the generic ...T.
struct VariadicCase {
  const char* what;
  std::vector<std::optional<ValueType>> extra;  // arguments past the fixed parameter; none: untyped
  bool settled = false;                          // the late passes are running
  // Expected result of bind. True means that ...T stays unbound in this pass although some of its
  // arguments may have a type.
  bool waits = false;
  std::optional<ValueType> expected;
};

// The types of the extra arguments combine in argument order, so number then string gives the
// intersection of number and string. One untyped extra holds back the whole binding until the late
// passes, because binding at once would leave that argument out of the type. In the late passes
// the typed ones are enough: number beside an untyped argument binds number.
TEST(GenericCallBinding, VariadicGenericsWaitForUntypedArguments) {
  const std::vector<VariadicCase> cases = {
      {"no arguments past the fixed ones", {}, false, false, std::nullopt},
      {"one typed argument", {N}, false, false, N},
      {"two typed arguments give their intersection in order", {N, S}, false, false,
       ValueType::intersection({N, S})},
      {"an untyped argument before the late passes waits", {N, std::nullopt}, false, true, std::nullopt},
      {"the late passes bind what is known", {N, std::nullopt}, true, false, N},
  };
  for (const VariadicCase& tc : cases) {
    SCOPED_TRACE(tc.what);
    Call c;
    c.f = c.fx.function({c.fx.param("first", N)}, {}, {{"...T", std::nullopt}});
    // The fixed argument is a number too, yet it must not count towards ...T: in the case without
    // extras the generic stays unbound.
    c.args = {c.fx.arg(N)};
    for (const std::optional<ValueType>& t : tc.extra) c.args.push_back(t ? c.fx.arg(*t) : c.fx.untyped());
    // The binder learns from the shared call state, not from the inputs of the call, that the late
    // passes are running.
    c.fx.ctx().call_state.finishing_pending_calls = tc.settled;
    EXPECT_EQ(c.bind(), tc.waits);
    if (tc.expected) {
      EXPECT_TRUE(c.bound_to("...T", *tc.expected));
      EXPECT_TRUE(c.out.inferred_names.contains("...T"));
    } else {
      EXPECT_FALSE(c.out.bindings.contains("...T"));
    }
  }
}

// In Lua only a call at the end of an argument list passes on all its results; an earlier one is
// cut to a single value. So f(a, g()) binds F to the function g, whose returns the extra arguments
// stand for, while f(g(), a) tells nothing about F.
TEST(GenericCallBinding, TheLastCallArgumentStandsForTheReturnsProjection) {
  for (const bool call_last : {true, false}) {
    SCOPED_TRACE(call_last ? "f(a, g())" : "f(g(), a)");
    Call c;
    const FunctionIndex g = c.fx.function({});
    c.f = c.fx.function({}, {}, {{"F", std::nullopt}});
    c.fx.ctx().function_mut(c.f).vararg_projection = annotations::UtilityReturns{"F", std::nullopt};
    Expr::Call inner;
    inner.callee = c.fx.arg(ValueType::function(g));
    const ExprId call = c.fx.b.expr(inner);
    const ExprId plain = c.fx.arg(N);
    c.args = call_last ? std::vector<ExprId>{plain, call} : std::vector<ExprId>{call, plain};
    c.bind();
    if (call_last) {
      EXPECT_TRUE(c.bound_to("F", ValueType::function(g)));
    } else {
      EXPECT_FALSE(c.out.bindings.contains("F"));
    }
  }
}

// Each generic takes another path. T gets its type from the argument. C has no parameter and falls
// back to its constraint, which is noted in constraint_bound_names. U has neither and stays
// unbound. V belongs to the second parameter, for which no argument is passed, and becomes any
// because the function narrows that argument.
TEST(GenericCallBinding, ConstraintsAreDefaultsAndANarrowedArgumentIsAny) {
  Call c;
  const ValueType frame = ValueType::table(c.fx.b.table());
  c.f = c.fx.function({c.fx.param("a", tv("T")), c.fx.param("b", tv("V"))}, {},
                      {{"T", std::nullopt}, {"C", frame}, {"U", std::nullopt}, {"V", std::nullopt}});
  // Counts from 1, so 2 is the parameter b, whose type is V.
  c.fx.ctx().function_mut(c.f).narrows_arg = 2;
  c.args = {c.fx.arg(N)};
  c.bind();
  EXPECT_TRUE(c.bound_to("C", frame));
  EXPECT_TRUE(c.out.constraint_bound_names.contains("C"));
  EXPECT_FALSE(c.out.bindings.contains("U"));
  EXPECT_TRUE(c.bound_to("V", ValueType::any()));
  EXPECT_FALSE(c.out.constraint_bound_names.contains("T"));
}

// Binding here changes the class table itself. The strings after the class's own name are looked
// up as classes and become parents: a repeated one counts once, and the class's own name or an
// unknown name is dropped. Fields of the new parent and of its ancestors are then found in the
// class.
TEST(GenericCallBinding, ACreatedClassTakesTheParentsNamedAfterIt) {
  struct Case {
    const char* what;
    std::vector<std::string> names;  // string arguments after the class's own name
    std::size_t parents;
  };
  const std::vector<Case> cases = {
      {"a known class", {"Base"}, 1},
      {"the same parent twice", {"Base", "Base"}, 1},
      {"the class itself or an unknown name", {"Widget", "Nothing"}, 0},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    Call c;
    // This table sits above Base. Its depth reaches Widget only if the parents are followed beyond
    // the direct one, and its name collides with a field that Widget has already.
    TableInfo grand;
    grand.fields.try_emplace("depth", FieldInfo{});
    grand.fields.try_emplace("name", FieldInfo{});
    const TableIndex grand_id = c.fx.b.table(std::move(grand));
    TableInfo base;
    base.fields.try_emplace("width", FieldInfo{});
    base.parents = {grand_id};
    const TableIndex base_id = c.fx.b.table(std::move(base));
    TableInfo widget;
    widget.name = "Widget";
    FieldInfo own;
    // Marks the class's own field. The field of the same name in the ancestor is not optional, so
    // the last check can tell which of the two is left.
    own.optional = true;
    widget.fields.try_emplace("name", own);
    const TableIndex widget_id = c.fx.b.table(std::move(widget));
    c.fx.ctx().classes.insert("Base", base_id);
    c.fx.ctx().classes.insert("Widget", widget_id);
    c.f = c.fx.function({}, {}, {{"C", std::nullopt}});
    Function& f = c.fx.ctx().function_mut(c.f);
    f.defclass = "C";
    // The backticks make C come from the text of a string argument, here "Widget", and not from
    // that argument's type, which would be string.
    f.vararg_annotation = annotations::parse_annotation_type("`C`");
    c.args = {c.fx.string_arg("Widget")};
    for (const std::string& name : tc.names) c.args.push_back(c.fx.string_arg(name));
    // C is bound to the class before bind runs, and this is the table that receives the parents.
    c.out.bindings.emplace("C", ValueType::table(widget_id));
    c.bind();
    const TableInfo& made = c.fx.ctx().table(widget_id);
    EXPECT_EQ(made.parents.size(), tc.parents);
    if (tc.parents == 0) continue;
    EXPECT_TRUE(made.fields.contains("width"));
    EXPECT_TRUE(made.fields.contains("depth"));
    EXPECT_TRUE(made.fields.find("name")->optional);  // the class's own field wins
  }
}

// The result is an index into args, not an expression id. The text a belongs to expressions 3 and
// 4, at indices 2 and 3, and the first of them wins. Expression 1 has no text and is passed over.
TEST(GenericCallBinding, FindsTheFirstArgumentWithTheText) {
  ExprTextMap literals;
  literals.emplace(ExprId(2), "b");
  literals.emplace(ExprId(3), "a");
  literals.emplace(ExprId(4), "a");
  const std::vector<ExprId> args = {ExprId(1), ExprId(2), ExprId(3), ExprId(4)};
  EXPECT_EQ(resolve_call::find_argument_with_text(args, literals, "a"), 2u);
  EXPECT_EQ(resolve_call::find_argument_with_text(args, literals, "c"), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
