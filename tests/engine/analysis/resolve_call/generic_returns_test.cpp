// The return type of a generic call from the callee's return annotations: backtick
// names, indexed access into a bound class, stripping of unbound generics, and the
// type arguments of a declared parameterized return.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/versions.hpp"
#include "return_fixture.hpp"
#include "engine/analysis/resolve/short_types.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using annotations::AnnotationType;
using core::ValueType;
using resolve_call::generic_return_type;
using analysis::ReturnOutcome;
using Kind = ReturnOutcome::Kind;

using short_types::S;
using short_types::N;
using short_types::NIL;

// Folds kind and type into one string, so that a single comparison covers both. The two outcomes
// without a type stay apart: in these tests "not handled" means that no rule gave an answer, and
// "no type" that the answer has to wait for a later pass.
std::string outcome_text(const ReturnOutcome& o) {
  switch (o.kind) {
    case Kind::NotHandled: return "not handled";
    case Kind::NoType: return "no type";
    case Kind::Type: return text_of(o.type);
  }
  // Reached only by a value outside the listed kinds; it gives the function a result on that path
  // too.
  return "?";
}

// Builds the annotation for a field read from the class bound to name. The key is an annotation of
// its own, and a literal field name keeps its quotes inside the text, as in "\"kind\"".
AnnotationType indexed(std::string name, AnnotationType key) {
  return annotations::ty::IndexedAccess{std::move(name), std::move(key)};
}

// Takes the raw annotations and the resolved return types separately, so a test can set one
// without the other. The generics get no constraint.
Function generic_fn(std::vector<std::string> generics, std::vector<AnnotationType> raw,
                    std::vector<ValueType> returns = {}) {
  Function f;
  for (std::string& g : generics) f.generic_constraints_raw.push_back({std::move(g), std::nullopt});
  f.return_annotations_raw = std::move(raw);
  f.return_annotations = std::move(returns);
  return f;
}

// The answer is a string literal that holds the name of the type bound to T: the class name for a
// named table, "number" for number, and "table" for a table type without an id. A table with an id
// but no name, or a string literal type, has no name to give.
TEST(GenericReturns, BacktickReturnNamesTheBoundType) {
  ContextBuilder b;
  TableInfo widget;
  widget.name = "Widget";
  const TableIndex named = b.table(widget);
  const TableIndex anonymous = b.table();
  const FunctionIndex f = b.function(generic_fn({"T"}, {AnnotationType::backtick(AnnotationType::simple("T"))}));
  const ExprId call = b.constant(ValueType::any());
  struct Case {
    ValueType bound;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {ValueType::table(named), text_of(ValueType::string_literal("Widget"))},
      {N, text_of(ValueType::string_literal("number"))},
      {ValueType::table(), text_of(ValueType::string_literal("table"))},
      // No name: the rule does not apply and no declared return follows.
      {ValueType::table(anonymous), "not handled"},
      {ValueType::string_literal("x"), "not handled"},
  };
  for (const Case& c : cases) {
    BindingMap bindings;
    bindings.emplace("T", c.bound);
    EXPECT_EQ(outcome_text(generic_return_type(b.ctx(), f, 0, bindings, {}, call, false)), c.expected)
        << text_of(c.bound);
  }
  // With T itself unbound there is nothing to name, and the outcome is the same as for a bound
  // type without a name.
  EXPECT_EQ(outcome_text(generic_return_type(b.ctx(), f, 0, {}, {}, call, false)), "not handled");
}

// Quoted keys are looked up as fields of the class bound to T, and the types found are joined. For
// the keys a, b and c the class has a as number and c as boolean, so the answer is their union,
// and the missing b adds neither nil nor a failure. The key number has no quotes, so it is a type
// and not a field name.
TEST(GenericReturns, IndexedReturnReadsTheBoundClassFields) {
  ContextBuilder b;
  TableInfo cls;
  cls.name = "Shape";
  FieldInfo kind;
  kind.ty = S;
  FieldInfo a;
  a.ty = N;
  FieldInfo c;
  c.ty = ValueType::boolean();
  cls.fields.insert_or_assign("kind", kind);
  cls.fields.insert_or_assign("a", a);
  cls.fields.insert_or_assign("c", c);
  const TableIndex shape = b.table(cls);
  const ExprId call = b.constant(ValueType::any());
  BindingMap bindings;
  bindings.emplace("T", ValueType::table(shape));
  struct Case {
    const char* what;
    AnnotationType key;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"one name", AnnotationType::simple("\"kind\""), text_of(S)},
      {"a union of names skips the missing field",
       AnnotationType::union_of({AnnotationType::simple("\"a\""), AnnotationType::simple("\"b\""),
                                 AnnotationType::simple("\"c\"")}),
       text_of(ValueType::union_of({N, ValueType::boolean()}))},
      // No field at all: the plain return path follows, and there is no declared return.
      {"only missing names", AnnotationType::simple("\"b\""), "not handled"},
      {"a key that is no name", AnnotationType::simple("number"), "not handled"},
  };
  for (const Case& cs : cases) {
    const FunctionIndex f = b.function(generic_fn({"T"}, {indexed("T", cs.key)}));
    EXPECT_EQ(outcome_text(generic_return_type(b.ctx(), f, 0, bindings, {}, call, false)), cs.expected) << cs.what;
  }
}

// The raw annotations are empty, so the return types passed with the call decide. An unbound U
// must not leak into the answer. An intersection can drop it, as string still holds for the value,
// but a union has to be given up whole, because the value could be the very member that is
// unknown. Position 2 lies past two declared returns, and nil is not added a second time to a type
// that has it.
TEST(GenericReturns, PlainReturnPositionStripAndNil) {
  ContextBuilder b;
  const ExprId call = b.constant(ValueType::any());
  BindingMap bind_t;
  bind_t.emplace("T", N);
  const ValueType u = ValueType::type_variable("U");
  // U is declared here but missing from bind_t, which is what makes it an unbound generic in the
  // cases below.
  const FunctionIndex f = b.function(generic_fn({"T", "U"}, {}));
  struct Case {
    const char* what;
    std::vector<ValueType> returns;
    std::uint64_t position;
    bool add_nil;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"past the declared returns", {S, S}, 2, false, "not handled"},
      {"declared return widened with nil", {S}, 0, true, text_of(ValueType::union_of({S, NIL}))},
      {"a nilable return stays", {ValueType::union_of({S, NIL})}, 0, true, text_of(ValueType::union_of({S, NIL}))},
      {"a union member left unbound fails the strip", {ValueType::union_of({S, u})}, 0, false, "not handled"},
      {"an intersection drops the unbound variable", {ValueType::intersection({S, u})}, 0, false, text_of(S)},
      {"only the unbound variable", {u}, 0, false, "not handled"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome_text(generic_return_type(b.ctx(), f, c.position, bind_t, c.returns, call, c.add_nil)),
              c.expected)
        << c.what;
  }
}

// `table|T|Tp` with T named by a string argument: the class is the answer, with or without
// the optional Tp; a T bound to anything but a table, or bound from a value rather than a
// class name, keeps the declared union's rules.
TEST(GenericReturns, ABoundClassBesideAPlainTableIsTheAnswer) {
  ContextBuilder b;
  TableInfo frame;
  frame.name = "Frame";
  const ValueType frame_type = ValueType::table(b.table(frame));
  TableInfo backdrop;
  backdrop.name = "BackdropTemplate";
  const ValueType backdrop_type = ValueType::table(b.table(backdrop));
  const ExprId call = b.constant(ValueType::any());
  const ValueType t = ValueType::type_variable("T");
  const ValueType tp = ValueType::type_variable("Tp");
  // Both generics are named by string arguments. The backtick for Tp sits inside a union with
  // string, and it has to count there too: in the case where only Tp is bound, its class alone is
  // the answer.
  Function by_name = generic_fn({"T", "Tp"}, {});
  by_name.param_annotations = {AnnotationType::backtick(AnnotationType::simple("T")),
                               AnnotationType::union_of({AnnotationType::backtick(AnnotationType::simple("Tp")),
                                                         AnnotationType::simple("string")})};
  const FunctionIndex f = b.function(std::move(by_name));
  // The same generics, but with plain parameters, so that their bindings come from the types of
  // the arguments. This is the only difference from by_name, and it is enough to keep the plain
  // table in the answer.
  Function by_value = generic_fn({"T", "Tp"}, {});
  by_value.param_annotations = {AnnotationType::simple("T"), AnnotationType::simple("Tp")};
  const FunctionIndex from_value = b.function(std::move(by_value));
  // With T bound to Frame and Tp unbound, the plain table and Tp both go, and Frame is left. With
  // T bound to number there is no class to drop them for, so the unbound Tp makes the whole union
  // fail, as it does for other unions.
  const ValueType declared = ValueType::union_of({ValueType::table(), t, tp});
  struct Case {
    const char* what;
    ValueType returns;
    std::optional<ValueType> bound_t;
    std::optional<ValueType> bound_tp;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"the template left unbound", declared, frame_type, std::nullopt, text_of(frame_type)},
      {"both bound", declared, frame_type, backdrop_type, text_of(ValueType::union_of({frame_type, backdrop_type}))},
      {"a nil member stays", ValueType::union_of({ValueType::table(), t, NIL}), frame_type, std::nullopt,
       text_of(ValueType::union_of({frame_type, NIL}))},
      {"the class bound to the other generic", declared, std::nullopt, backdrop_type, text_of(backdrop_type)},
      {"a bound number folds nothing away", declared, N, std::nullopt, "not handled"},
      {"a bound number and no unbound one", ValueType::union_of({ValueType::table(), t}), N, std::nullopt,
       text_of(ValueType::union_of({ValueType::table(), N}))},
      {"no plain table: only the unbound member goes", ValueType::union_of({S, t, tp}), frame_type, std::nullopt,
       text_of(ValueType::union_of({S, frame_type}))},
  };
  for (const Case& c : cases) {
    BindingMap bindings;
    // Unbound means that the name is missing from the map, so an empty optional adds no entry at
    // all.
    if (c.bound_t) bindings.emplace("T", *c.bound_t);
    if (c.bound_tp) bindings.emplace("Tp", *c.bound_tp);
    const std::vector<ValueType> returns = {c.returns};
    EXPECT_EQ(outcome_text(generic_return_type(b.ctx(), f, 0, bindings, returns, call, false)), c.expected)
        << c.what;
  }
  // Bound from values: the plain table stays and folds the class into it.
  BindingMap bindings;
  // Both names are bound here, so no unbound member can affect the result, and what is tested is
  // only whether the plain table stays.
  bindings.emplace("T", frame_type);
  bindings.emplace("Tp", backdrop_type);
  const std::vector<ValueType> returns = {declared};
  EXPECT_EQ(outcome_text(generic_return_type(b.ctx(), from_value, 0, bindings, returns, call, false)),
            text_of(ValueType::union_of({ValueType::table(), frame_type, backdrop_type})));
}

// Only the names in the list are stripped: U goes, while T, a type variable as well, stays. A
// union that holds U gives no type at all, an intersection loses just that member, and an
// intersection of U alone has nothing left. A missing type prints as "None".
TEST(GenericReturns, StripUnboundTypeVariables) {
  const std::vector<std::string> names = {"U"};
  const ValueType u = ValueType::type_variable("U");
  const ValueType t = ValueType::type_variable("T");
  struct Case {
    ValueType type;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {ValueType::union_of({N, S}), text_of(ValueType::union_of({N, S}))},
      {ValueType::union_of({N, u}), "None"},
      {ValueType::intersection({N, u}), text_of(N)},
      {ValueType::intersection({N, t, u}), text_of(ValueType::intersection({N, t}))},
      {ValueType::intersection({u}), "None"},
      {u, "None"},
      {t, text_of(t)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text_of(resolve_call::strip_unbound_type_vars(c.type, names)), c.expected) << text_of(c.type);
}

// The resolved return is only a plain table, which cannot say what the list holds. The type
// argument of List is therefore recorded apart, in call_candidate_types under the call expression,
// and only for the call that asks for position 0.
TEST(GenericReturns, DeclaredParameterizedReturnRecordsTypeArgumentsAtPositionZero) {
  ContextBuilder b;
  const AnnotationType list_of_string = AnnotationType::parameterized("List", {AnnotationType::simple("string")});
  const FunctionIndex f = b.function(generic_fn({"T"}, {list_of_string}, {ValueType::table()}));
  // Two separate call expressions, so that an entry written for one position cannot be mistaken
  // for the other's.
  const ExprId first = b.constant(ValueType::any());
  const ExprId second = b.constant(ValueType::any());
  BindingMap bindings;
  bindings.emplace("T", S);
  const std::vector<ValueType> returns = {ValueType::table(), ValueType::table()};
  EXPECT_EQ(generic_return_type(b.ctx(), f, 0, bindings, returns, first, false).kind, Kind::Type);
  EXPECT_EQ(generic_return_type(b.ctx(), f, 1, bindings, returns, second, false).kind, Kind::Type);
  // This check and the next end the test on failure, because the line after them reads the entry
  // and its first element.
  ASSERT_TRUE(b.ctx().call_candidate_types.contains(first));
  ASSERT_EQ(b.ctx().call_candidate_types.at(first).size(), 1u);
  EXPECT_EQ(text_of(b.ctx().call_candidate_types.at(first)[0]), text_of(S));
  EXPECT_FALSE(b.ctx().call_candidate_types.contains(second));
}


// A return that instantiates `returns<F>` while F's first return slot is untyped waits:
// no type for this pass, and the flag is left clear for the next caller.
TEST(GenericReturns, UnsettledReturnProjectionGivesNoType) {
  ContextBuilder b;
  const ExprId call = b.constant(ValueType::any());
  // This function is what F will be bound to. Its first return slot is declared as a symbol, but
  // nothing here gives that slot a type.
  Function waiting;
  waiting.scope = b.scope(b.root());
  const FunctionIndex h = b.function(std::move(waiting));
  declare_symbol(b.ctx(), SymbolName::function_ret(h, 0), b.ctx().function(h).scope, {});
  Function projected;
  projected.scope = b.scope(b.root());
  // The annotation any and the projection below belong to the same return, at position 0. The
  // projection makes the real type depend on F, so any must not be passed off as the answer while
  // F's return is untyped.
  projected.return_annotations = {ValueType::any()};
  projected.return_projections.emplace(0, annotations::UtilityReturns{"F", std::nullopt});
  const FunctionIndex g = b.function(std::move(projected));
  const FunctionIndex f = b.function(generic_fn({"F"}, {}));
  BindingMap bindings;
  bindings.emplace("F", ValueType::function(h));
  // The type being instantiated is the function g itself, so the projection is met inside a
  // returned function type and not among f's own annotations.
  const std::vector<ValueType> returns = {ValueType::function(g)};
  const ReturnOutcome waits = generic_return_type(b.ctx(), f, 0, bindings, returns, call, false);
  EXPECT_EQ(outcome_text(waits), "no type");
  // The flag is part of the shared call state. Left set, it could make a later call look unsettled
  // that has nothing to wait for.
  EXPECT_FALSE(b.ctx().call_state.return_projection_pending);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
