// Contextual typing of arguments: function literals typed from parameter annotations
// and from the chosen overload, event payloads, the handler registry, expression strings
// and the equality of class instances modulo inheritance.
#include <gtest/gtest.h>

#include "binding_fixture.hpp"
#include "engine/analysis/resolve_call/callback_typing.hpp"
#include "engine/analysis/resolve_call/expression_argument.hpp"
#include "syntax/tree.hpp"
#include "engine/analysis/resolve/short_types.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
namespace rc = resolve_call;

using short_types::N;
using short_types::S;
const ValueType B = ValueType::boolean();

// One row per annotation shape. preset_x puts a type on the literal's parameter before the pass
// runs, while expected_x and expected_returns describe the literal after it. void_return defaults
// to false, so only the row whose fun type names no return has to set it.
struct AnnotationCase {
  const char* what;
  const char* annotation;
  std::optional<ValueType> preset_x;      // the literal already types x
  std::optional<ValueType> expected_x;
  std::vector<ValueType> expected_returns;
  bool void_return = false;
};

TEST(ContextualTyping, LiteralsTakeTheParameterAnnotation) {
  const std::vector<AnnotationCase> cases = {
      {"fun with a return", "fun(x: number): string", std::nullopt, N, {S}},
      {"the literal's own type wins", "fun(x: number): string", S, S, {S}},
      {"an optional parameter adds nil", "fun(x?: number): string", std::nullopt,
       ValueType::union_of({N, ValueType::nil()}), {S}},
      {"fun without returns makes the literal void", "fun(x: number)", std::nullopt, N, {}, true},
  };
  // Each row gets its own fixture because the pass writes into the symbol x and the function g.
  // With a shared fixture, the type left by one row would look like a preset to the next.
  for (const AnnotationCase& tc : cases) {
    SCOPED_TRACE(tc.what);
    BindingFixture fx;
    const SymbolIndex x = fx.param("x", tc.preset_x);
    const FunctionIndex g = fx.function({x});
    // The callee has one parameter, cb, whose annotation is the text under test. T is declared as
    // a generic but no annotation in the table mentions it, so the expected types come from the
    // annotation alone.
    const FunctionIndex f = fx.function({fx.param("cb")}, {tc.annotation}, {{"T", std::nullopt}});
    const std::vector<ExprId> args = {fx.literal(g)};
    // ready() comes after the last symbol, function and literal have been added and before the
    // typing call. The event test below keeps the same order by calling it again after it adds a
    // second literal.
    fx.ready();
    rc::type_callback_arguments_from_annotations(fx.ctx(), f, args, 0, BindingMap{});
    EXPECT_EQ(fx.type_of(x), tc.expected_x);
    EXPECT_EQ(fx.ctx().function(g).return_annotations, tc.expected_returns);
    // An empty return list looks the same for a literal without annotations and for one that
    // returns nothing. The flag separates them: "fun(x: number)" must leave the list empty and set
    // the flag.
    EXPECT_EQ(fx.ctx().function(g).explicit_void_return, tc.void_return);
  }
}

TEST(ContextualTyping, ALiteralKeepsItsOwnReturnAnnotations) {
  BindingFixture fx;
  const SymbolIndex x = fx.param("x");
  const FunctionIndex g = fx.function({x});
  // The literal is annotated as returning boolean before the pass, while the callee's annotation
  // says string. Boolean has to survive and x still has to become number, so returns and
  // parameters are decided independently of each other.
  fx.ctx().function_mut(g).return_annotations = {B};
  const FunctionIndex f = fx.function({fx.param("cb")}, {"fun(x: number): string"}, {{"T", std::nullopt}});
  const std::vector<ExprId> args = {fx.literal(g)};
  fx.ready();
  rc::type_callback_arguments_from_annotations(fx.ctx(), f, args, 0, BindingMap{});
  EXPECT_EQ(fx.ctx().function(g).return_annotations, std::vector<ValueType>{B});
  EXPECT_EQ(fx.type_of(x), N);
}

// A store with one event whose payload is (boolean, string?).
StoreRef event_store() {
  TestStoreBuilder store;
  StoreEventPayload payload;
  // The third member marks an optional parameter. It is false for isLogin and true for zone, which
  // is why the callback test expects plain boolean for the first and string or nil for the second.
  payload.params = {{"isLogin", "boolean", false, std::nullopt}, {"zone", "string", true, std::nullopt}};
  store.fields().event_types["FrameEvent"].emplace("PLAYER_LOGIN", payload);
  return store.build();
}

TEST(ContextualTyping, EventCallbacksTakeThePayloadOfTheNamedEvent) {
  BindingFixture fx(event_store());
  // The event parameter already has type string. It must still be string after the call, although
  // E is bound to the narrower literal "PLAYER_LOGIN", so a type that is already there is not
  // replaced.
  const SymbolIndex event = fx.param("event", S);
  const SymbolIndex first = fx.param("isLogin");
  const SymbolIndex second = fx.param("zone");
  const FunctionIndex g = fx.function({event, first, second});
  // The callback's "...: params<E>" has to be spread over the literal's parameters after event.
  // For PLAYER_LOGIN the payload (boolean, string?) puts boolean on the second parameter and
  // string or nil on the third.
  const FunctionIndex f = fx.function({fx.param("name"), fx.param("cb")},
                                      {"E", "fun(event: E, ...: params<E>)"}, {{"E", std::nullopt}});
  const std::vector<ExprId> args = {fx.string_arg("PLAYER_LOGIN"), fx.literal(g)};
  CallBindings bindings;
  bindings.bindings.emplace("E", ValueType::string_literal("PLAYER_LOGIN"));
  // This ties E to argument 0, the string that names the event. The pass needs both this index and
  // the argument list to find the payload that belongs to this particular call.
  bindings.binding_arguments.emplace("E", 0);
  fx.ready();
  rc::type_callback_arguments_from_annotations(fx.ctx(), f, args, 0, BindingMap{}, &bindings);
  EXPECT_EQ(fx.type_of(first), B);
  EXPECT_EQ(fx.type_of(second), ValueType::union_pair(S, ValueType::nil()));
  EXPECT_EQ(fx.type_of(event), S);

  // An event no family lists leaves the payload parameters alone.
  const SymbolIndex other = fx.param("other");
  const FunctionIndex h = fx.function({fx.param("e", S), other});
  const std::vector<ExprId> unknown = {fx.string_arg("NO_SUCH_EVENT"), fx.literal(h)};
  fx.ready();
  // The bindings are unchanged and still hold E as "PLAYER_LOGIN", but argument 0 is now
  // "NO_SUCH_EVENT". Since other must stay untyped, the event is taken from the argument itself.
  // Going by the bound type would have made other a boolean.
  rc::type_callback_arguments_from_annotations(fx.ctx(), f, unknown, 0, BindingMap{}, &bindings);
  EXPECT_EQ(fx.type_of(other), std::nullopt);
}

// The registry remembers, for each method, what its payload parameters were typed from. A second
// registration with an equal payload leaves them as they are, while a different one removes the
// type again instead of building a union of both.
TEST(ContextualTyping, AMethodRegisteredForTwoPayloadsIsLeftUntyped) {
  struct Case {
    const char* what;
    std::vector<ValueType> second;
    std::optional<ValueType> expected;
    bool ambiguous;
  };
  const std::vector<Case> cases = {
      {"the same payload twice keeps its types", {N}, N, false},
      {"another payload makes it ambiguous", {S}, std::nullopt, true},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    BindingFixture fx;
    const SymbolIndex payload_param = fx.param("value");
    // function Handler:OnEvent(event, value): "self" shifts the payload by one.
    const FunctionIndex m = fx.function({fx.param("self"), fx.param("event", S), payload_param});
    // The payload starts at position 1 when counted without self, because event takes position 0.
    // With self in front it starts at 2, the index of value, which is also what payload_positions
    // must hold below.
    rc::type_method_event_handler(fx.ctx(), m, {"FIRST", {N}, 1});
    EXPECT_EQ(fx.type_of(payload_param), N);
    // Both rows register under a different event name than the first call, so the name alone does
    // not make a method ambiguous. What counts is the payload: number then number keeps the type,
    // number then string drops it.
    rc::type_method_event_handler(fx.ctx(), m, {"SECOND", tc.second, 1});
    EXPECT_EQ(fx.type_of(payload_param), tc.expected);
    const EventHandlerEntry& entry = fx.ctx().calls.event_handlers.at(m);
    EXPECT_EQ(entry.ambiguous, tc.ambiguous);
    EXPECT_EQ(entry.payload_positions, std::vector<std::uint64_t>{2});
    if (!tc.ambiguous) continue;
    // Once ambiguous, a further registration changes nothing.
    rc::type_method_event_handler(fx.ctx(), m, {"FIRST", {N}, 1});
    // The parameter is untyped again by now, so a number payload could be written to it as it was
    // the first time. Only the ambiguous mark kept in the registry entry prevents that, and
    // without it the result would depend on the order of registrations.
    EXPECT_EQ(fx.type_of(payload_param), std::nullopt);
  }
}

// Sub inherits from Base; Other is unrelated.
struct ContextClasses {
  TableIndex base, sub, other;
  // The base table has to exist before the derived one is filled in, because parents stores its
  // index. The struct keeps only indices, which have meaning only together with the builder passed
  // in here.
  explicit ContextClasses(ContextBuilder& b) {
    base = b.table();
    TableInfo derived;
    derived.parents = {base};
    sub = b.table(std::move(derived));
    other = b.table();
  }
};

TEST(ContextualTyping, ClassInstancesAreEqualModuloInheritance) {
  BindingFixture fx;
  const ContextClasses c(fx.b);
  const ValueType base = ValueType::table(c.base), sub = ValueType::table(c.sub), other = ValueType::table(c.other);
  struct Case {
    const char* what;
    // The comparison has a direction: a is the instance being checked and b is the class it is
    // held against. The first two rows pin this down, as Sub passes for Base but Base does not
    // pass for Sub.
    ValueType a, b;
    bool equal;
  };
  // Unions ask for every member and intersections for at least one, which also settles the empty
  // forms. An empty union has no member that fails, so it passes, and an empty intersection has no
  // member that fits, so it fails. For example, {Sub, Other} against Base fails as a union because
  // of Other, but passes as an intersection because of Sub.
  const std::vector<Case> cases = {
      {"a subclass instance", sub, base, true},
      {"not the other way", base, sub, false},
      {"an unrelated class", other, base, false},
      {"a plain table against a class", ValueType::table(), base, false},
      {"every union member must pass", ValueType::union_unchecked({sub, base}), base, true},
      {"a failing union member", ValueType::union_unchecked({sub, other}), base, false},
      {"an empty union passes", ValueType::empty_union(), base, true},
      {"one intersection member suffices", ValueType::intersection({other, sub}), base, true},
      {"an empty intersection fails", ValueType::intersection({}), base, false},
      {"other types compare equal", N, N, true},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    EXPECT_EQ(rc::types_equal_modulo_inheritance(fx.ctx(), tc.a, tc.b), tc.equal);
  }
}

TEST(ContextualTyping, TheChosenOverloadTypesLiteralsAndTheReceiver) {
  struct Case {
    const char* what;
    const char* first_name;  // the literal's first parameter
    bool subclass_receiver;
    bool receiver_expected;
  };
  const std::vector<Case> cases = {
      {"self takes the receiver", "self", false, true},
      {"a subclass receiver of the declared class", "obj", true, true},
      {"an unrelated receiver leaves the declared type", "obj", false, false},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    BindingFixture fx;
    const ContextClasses c(fx.b);
    const ValueType base = ValueType::table(c.base);
    // The overload's parameter: fun(self: Base, item: number), with an annotation on item.
    // (Names are symbols of one scope here: the overload's parameters take names of their own.)
    const FunctionIndex h = fx.function({fx.param("declared_self", base), fx.param("declared_item", N)}, {"", "number"});
    // The vararg annotation is set on the overload's function only. The literal g is built without
    // one, so finding it there at the end shows that the annotations are carried over along with
    // the parameter types.
    fx.ctx().function_mut(h).vararg_annotation = annotations::parse_annotation_type("string");
    const SymbolIndex first = fx.param(tc.first_name);
    const SymbolIndex item = fx.param("item");
    const FunctionIndex g = fx.function({first, item});
    core::ResolvedOverload chosen;
    // The overload's parameter refers to h by function index, so the pass reads the declared
    // parameter types and annotations from h in the context and applies them to g by position,
    // whatever the parameters are called.
    chosen.params = {{"cb", ValueType::function(h), false}};
    const std::vector<ExprId> args = {fx.literal(g)};
    // The first row also gets the unrelated Other as its receiver and still expects it, so the
    // name self is enough by itself. Under the name obj the receiver is taken only if it descends
    // from Base. Sub therefore replaces the declared type, while Other leaves Base in place.
    const ValueType receiver = ValueType::table(tc.subclass_receiver ? c.sub : c.other);
    fx.ready();
    rc::type_callback_arguments_from_overload(fx.ctx(), chosen, 0, args, BindingMap{}, receiver);
    EXPECT_EQ(fx.type_of(first), tc.receiver_expected ? receiver : base);
    EXPECT_EQ(fx.type_of(item), N);
    const Function& typed = fx.ctx().function(g);
    // This is an ASSERT because the next line reads element 1. With a shorter list that read would
    // be out of range, so the test has to stop here.
    ASSERT_EQ(typed.param_annotations.size(), 2u);
    EXPECT_TRUE(typed.param_annotations[1].is_simple("number"));
    EXPECT_TRUE(typed.vararg_annotation.has_value());
  }
}

TEST(ContextualTyping, ExpressionStringsBindTheirGenericByTheirSyntax) {
  struct Case {
    const char* what;
    const char* annotation;
    const char* code;
    std::optional<ValueType> bound;  // what T is bound to, if anything
  };
  // The environment built below has the fields label, maybe and anything, but no x. "x + 1" still
  // binds number, so the operator decides the type and not its operands. A bare name depends on
  // its field: maybe is an optional number and gives number or nil.
  const std::vector<Case> cases = {
      {"arithmetic binds number", "expression<Env, T>", "x + 1", N},
      {"a name takes the environment's field type", "expression<Env, T>", "label", ValueType::string()},
      {"an optional field adds nil", "expression<Env, T>", "maybe", ValueType::union_of({N, ValueType::nil()})},
      {"Any binds nothing", "expression<Env, T>", "anything", std::nullopt},
      {"a name the environment lacks binds nothing", "expression<Env, T>", "missing", std::nullopt},
      {"a literal binds nothing", "expression<Env, T>", "1", std::nullopt},
      {"a non-generic second argument binds nothing", "expression<Env, number>", "x + 1", std::nullopt},
      {"no second argument", "expression<Env>", "x + 1", std::nullopt},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    BindingFixture fx;
    TableInfo info;
    FieldInfo label;
    label.ty = ValueType::string();
    info.fields.insert_or_assign("label", label);
    FieldInfo maybe;
    maybe.ty = N;
    maybe.optional = true;
    info.fields.insert_or_assign("maybe", maybe);
    FieldInfo anything;
    anything.ty = ValueType::any();
    info.fields.insert_or_assign("anything", anything);
    const TableIndex env = fx.b.table(std::move(info));
    const ExprId code = fx.string_arg(tc.code);
    const annotations::AnnotationType parsed = annotations::parse_annotation_type(tc.annotation);
    // T is the only declared generic. This is what separates "expression<Env, T>" from
    // "expression<Env, number>": in the second form the argument names no generic, so there is
    // nothing to bind.
    const std::vector<annotations::GenericDecl> generics = {{"T", std::nullopt}};
    CallBindings bindings;
    // The result of as is dereferenced at once, so every annotation in the table has to parse to
    // the parameterized form. The environment is passed in as a table index and is not looked up
    // from the name Env.
    const ExpressionArgument entry = rc::type_expression_argument(
        fx.ctx(), generics, *parsed.as<annotations::ty::Parameterized>(), {env}, code, bindings);
    // This is checked for every row, including those that bind nothing. The environment tables
    // have to be recorded even if the expression gives T no type.
    EXPECT_EQ(entry.environments, std::vector<TableIndex>{env});
    EXPECT_EQ(entry.bound, tc.bound.has_value());
    EXPECT_EQ(bindings.bindings.contains("T"), tc.bound.has_value());
    // The returned entry, the bindings and the set of inferred names must agree. If T is bound it
    // shows up in all three, and if not it must be missing from both containers, not present with
    // an empty type.
    EXPECT_EQ(bindings.inferred_names.contains("T"), tc.bound.has_value());
    if (tc.bound) { EXPECT_EQ(bindings.bindings.at("T"), *tc.bound); }
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
