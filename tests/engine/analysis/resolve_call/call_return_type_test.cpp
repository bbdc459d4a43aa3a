// The general return type of a call, in its fixed order: declared returns, return-only
// overloads, the inferred return slots, passed-through calls, the implicit nil, then
// unbound generics, built names, nil from return-only overloads and union callees.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "return_fixture.hpp"
#include "engine/analysis/resolve/short_types.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using annotations::AnnotationType;
using core::ValueType;
using resolve_call::call_return_type;
using resolve_call::CallReturnInputs;
using resolve_call::inferred_return_type;

using short_types::S;
using short_types::N;
using short_types::NIL;

// Builds an overload that carries only return types; its parameters keep their defaults. With
// `vararg_tail` set, the last listed return also answers for later positions: `{boolean}` with a
// tail still gives boolean at position 1.
core::ResolvedOverload return_only(std::vector<ValueType> returns, bool vararg_tail = false) {
  core::ResolvedOverload o;
  o.returns = std::move(returns);
  o.is_return_only = true;
  o.has_vararg_tail = vararg_tail;
  return o;
}

// One call of `f` at `position`, without arguments or bindings.
std::optional<ValueType> ask(ContextBuilder& b, FunctionIndex f, std::uint64_t position, bool add_nil = false,
                             std::span<const FunctionIndex> alternatives = {}) {
  // Argument values, bindings and generics are left unset, so the answer can come only from the
  // function itself. `alternatives` is a span that owns nothing, so the caller's list has to
  // outlive the call.
  CallReturnInputs in;
  in.function = f;
  in.callee = b.constant(ValueType::function(f));
  in.call = b.constant(ValueType::any());
  in.return_index = position;
  in.add_nil = add_nil;
  in.alternatives = alternatives;
  return call_return_type(b.ctx(), in);
}

// All the functions declare `{S, N}`, so position 1 is the last declared return and position 2 the
// first one past the end. What comes back past the end depends on who owns the function and on
// whether it has a vararg return or overloads.
TEST(CallReturnType, DeclaredReturnsOfUserAndStubFunctions) {
  Function two = declaring({S, N});
  Function vararg = two;
  vararg.has_vararg_return = true;
  Function overloaded = two;
  // One default-constructed overload is enough to change the answer: position 2 then gives no
  // type, where the same function without overloads gives nil.
  overloaded.overloads.push_back(core::ResolvedOverload{});
  TestStoreBuilder store;
  const FunctionIndex stub = store.function(two);
  const FunctionIndex workspace = store.function(two);
  // The boundary splits the store by insertion order: the function added first counts as a stub
  // and the second as workspace code. Swapping the two `store.function` calls would swap their
  // expected results. It has to be set before `build()` hands the store to the context.
  store.fields().stub_functions_end = 1;
  ContextBuilder b(store.build());
  // Added to the context rather than the store, so it is a function of the file itself and the
  // stub boundary does not concern it.
  const FunctionIndex own = b.function(two);
  struct Case {
    const char* what;
    FunctionIndex f;
    std::uint64_t position;
    std::optional<ValueType> expected;
  };
  const std::vector<Case> cases = {
      {"in range", own, 1, N},
      {"past the returns of a user function", own, 2, NIL},
      {"past the returns of a stub function", stub, 2, std::nullopt},
      {"a workspace function of the store is the user's", workspace, 2, NIL},
      {"a vararg return repeats its last", b.function(vararg), 3, N},
      {"a user function with overloads", b.function(overloaded), 2, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of(ask(b, c.f, c.position)), text_of(c.expected)) << c.what;
}

// Each return-only overload contributes one type per position, and the contributions are joined
// into a union.
TEST(CallReturnType, ReturnOnlyOverloadsJoinPerPosition) {
  ContextBuilder b;
  Function f;
  f.overloads = {return_only({S}), return_only({N, S}), return_only({ValueType::boolean()}, true)};
  // Its table return must not appear in either union below, which shows that the overloads are
  // filtered one by one and that a single return-only overload does not pull in the others.
  f.overloads.push_back(core::ResolvedOverload{{}, {ValueType::table()}, {}, false});  // not return-only
  const FunctionIndex id = b.function(f);
  EXPECT_EQ(text_of(ask(b, id, 0)), text_of(ValueType::union_of({S, N, ValueType::boolean()})));
  // At position 1 the first overload has run out of returns and adds nil, the second adds its `S`,
  // and the third repeats boolean through its vararg tail.
  EXPECT_EQ(text_of(ask(b, id, 1)), text_of(ValueType::union_of({NIL, S, ValueType::boolean()})));
  // The body's returns are not consulted once return-only overloads exist.
  return_slot(b, id, 0, ValueType::table());
  EXPECT_EQ(text_of(ask(b, id, 0)), text_of(ValueType::union_of({S, N, ValueType::boolean()})));
}

// With no declared returns and no overloads, the answer comes from the return slots of the body,
// and `implicit_nil_return` then decides whether nil is added.
TEST(CallReturnType, InferredReturnsAndTheImplicitNil) {
  struct Case {
    const char* what;
    // One entry per return statement. An entry of `nullopt` is a statement whose value has no
    // known type, which differs from an empty list, meaning no return statement at all.
    std::vector<std::optional<ValueType>> slots;  // slot types at position 0
    bool implicit_nil;
    std::optional<ValueType> expected;
  };
  // Nil joins a type that is already known, or stands alone when there are no slots. It does not
  // stand in for an untyped slot: `{nullopt}` with the implicit nil stays unknown, because
  // answering nil would hide the value that is returned.
  const std::vector<Case> cases = {
      {"typed slot", {S}, false, S},
      {"two statements join", {S, N}, false, ValueType::union_of({S, N})},
      {"may fall off the end", {S}, true, ValueType::union_of({S, NIL})},
      {"untyped slot that may fall off the end", {std::nullopt}, true, std::nullopt},
      {"no return statement at all", {}, true, NIL},
      {"no return statement, always ends", {}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    // A new context for each row keeps the slots of one case out of the next.
    ContextBuilder b;
    Function f;
    f.implicit_nil_return = c.implicit_nil;
    const FunctionIndex id = b.function(f);
    for (const auto& slot : c.slots) return_slot(b, id, 0, slot);
    EXPECT_EQ(text_of(ask(b, id, 0)), text_of(c.expected)) << c.what;
  }
}

// Calls `inferred_return_type` directly with a hand-picked symbol list, so each row controls
// exactly which slots are considered, whatever else was recorded for `f`.
TEST(CallReturnType, InferredReturnSlots) {
  ContextBuilder b;
  const FunctionIndex f = b.function();
  const SymbolIndex s0 = return_slot(b, f, 0, S);
  const SymbolIndex n0 = return_slot(b, f, 0, N);
  const SymbolIndex untyped0 = return_slot(b, f, 0, std::nullopt);
  const SymbolIndex s1 = return_slot(b, f, 1, S);
  struct Case {
    const char* what;
    std::vector<SymbolIndex> rets;
    std::uint64_t slot;
    std::optional<ValueType> expected;
  };
  // The list may mix positions and the function filters by `slot`: `{s0, n0, s1}` at 0 drops `s1`
  // and joins the other two. An untyped slot counts as any only beside a typed one; alone it
  // yields no type.
  const std::vector<Case> cases = {
      {"joined in order", {s0, n0, s1}, 0, ValueType::union_of({S, N})},
      {"other positions left out", {s0, s1}, 1, S},
      {"an untyped slot beside a typed one joins any", {s0, untyped0}, 0, ValueType::union_of({S, ValueType::any()})},
      {"only untyped", {untyped0}, 0, std::nullopt},
      {"nothing at the position", {s0}, 2, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text_of(inferred_return_type(b.ctx(), c.rets, c.slot)), text_of(c.expected)) << c.what;
}

// `f` has one return statement, which passes on the call `g()`. Only position 0 has a slot, so
// position 1 is read from the declared returns of `g`, `{S, N}`, and gives `N`.
TEST(CallReturnType, PassedThroughCallGivesLaterPositions) {
  for (const bool other_statement_lists_two : {false, true}) {
    ContextBuilder b;
    const FunctionIndex g = b.function(declaring({S, N}));
    Expr::Call call;
    call.callee = b.constant(ValueType::function(g));
    const ExprId g_call = b.expr(call);
    const FunctionIndex f = b.function();
    // The `DefNode` range tells return statements apart. This slot belongs to the statement at 10
    // to 20 and carries `g_call` as its value, which is the link that later positions follow.
    return_slot(b, f, 0, S, g_call, DefNode{10, 20, std::nullopt});
    if (other_statement_lists_two) {
      // Both slots share the range 30 to 40, so they form one statement with two values. Position
      // 1 now has a slot of its own, and as that slot is untyped the answer is unknown instead of
      // the `N` from `g`.
      return_slot(b, f, 0, std::nullopt, std::nullopt, DefNode{30, 40, std::nullopt});
      return_slot(b, f, 1, std::nullopt, std::nullopt, DefNode{30, 40, std::nullopt});
    }
    const std::optional<ValueType> expected = other_statement_lists_two ? std::nullopt : std::optional(N);
    EXPECT_EQ(text_of(ask(b, f, 1)), text_of(expected)) << other_statement_lists_two;
  }
}

TEST(CallReturnType, UnboundGenericsNilAndUnionCallees) {
  ContextBuilder b;
  // The variable's name has to match the `GenericParam` given to each function below, or it would
  // not count as one of that function's generics.
  const ValueType u = ValueType::type_variable("U");
  const FunctionIndex alternative = b.function(declaring({N}));
  const std::vector<FunctionIndex> alternatives = {alternative};
  struct Case {
    const char* what;
    ValueType declared;
    bool add_nil;
    bool union_callee;
    std::optional<ValueType> expected;
  };
  // An unbound variable makes a union unknown as a whole, since that branch could be anything,
  // while an intersection keeps what its other members say: `S & U` gives `S`.
  const std::vector<Case> cases = {
      {"a plain unbound variable", u, false, false, std::nullopt},
      {"a union with an unbound member", ValueType::union_of({S, u}), false, false, std::nullopt},
      {"an intersection drops it", ValueType::intersection({S, u}), false, false, S},
      {"nil from return-only overloads", S, true, false, ValueType::union_of({S, NIL})},
      {"union callee joins the other function", S, false, true, ValueType::union_of({S, N})},
  };
  for (const Case& c : cases) {
    Function f = declaring({c.declared});
    f.generics.push_back(GenericParam{"U", std::nullopt});
    const FunctionIndex id = b.function(f);
    CallReturnInputs in;
    in.function = id;
    in.callee = b.constant(ValueType::function(id));
    in.call = b.constant(ValueType::any());
    // The named local lives until the call has run, so `in.generics` stays valid even if it only
    // refers to the list.
    const std::vector<GenericParam> generics = b.ctx().function(id).generics;
    in.generics = generics;
    in.add_nil = c.add_nil;
    // Set for the union row alone; in the other rows the `N` of the alternative could join the
    // result and spoil the expected type.
    if (c.union_callee) in.alternatives = alternatives;
    EXPECT_EQ(text_of(call_return_type(b.ctx(), in)), text_of(c.expected)) << c.what;
  }
}

// The type arguments of a declared `List<number>` are recorded as a side effect in
// `call_candidate_types`, keyed by the call expression. When bindings are supplied, nothing is
// recorded.
TEST(CallReturnType, DeclaredTypeArgumentsOnlyWithoutBindingsAtPositionZero) {
  ContextBuilder b;
  Function f = declaring({ValueType::table()});
  f.return_annotations_raw = {AnnotationType::parameterized("List", {AnnotationType::simple("number")})};
  const FunctionIndex id = b.function(f);
  BindingMap bindings;
  bindings.emplace("T", S);
  for (const bool bound : {false, true}) {
    CallReturnInputs in;
    in.function = id;
    in.callee = b.constant(ValueType::function(id));
    // The unbound pass runs first and leaves its entry in the shared context, so the bound pass
    // needs a call expression of its own; with the same key it would find the earlier entry.
    in.call = b.constant(ValueType::any());
    if (bound) in.bindings = &bindings;
    // The returned type is ignored on purpose, because only the recorded entry is checked.
    call_return_type(b.ctx(), in);
    const auto it = b.ctx().call_candidate_types.find(in.call);
    if (bound) {
      EXPECT_EQ(it, b.ctx().call_candidate_types.end());
    } else {
      // These assertions stop the test before the iterator is dereferenced or an empty list is
      // indexed.
      ASSERT_NE(it, b.ctx().call_candidate_types.end());
      ASSERT_EQ(it->second.size(), 1u);
      EXPECT_EQ(text_of(it->second[0]), text_of(N));
    }
  }
}

// The built name can sit on the called function itself or on the `__init` function of the table it
// returns. Both routes have to end in the same state: a new builder table, and a class registered
// under the name passed as argument.
TEST(CallReturnType, BuiltNamesDirectAndThroughTheConstructor) {
  for (const bool through_constructor : {false, true}) {
    ContextBuilder b;
    const TableIndex returned = b.table();
    Function f = declaring({ValueType::table(returned)});
    if (through_constructor) {
      Function init;
      init.built_name = 1;
      // `__init` is reached through the field's `value_expr`, so the function has to exist as a
      // literal expression and not just as a function index.
      const ExprId literal = b.expr(Expr::FunctionLiteral{b.function(init)});
      FieldInfo field;
      field.value_expr = literal;
      b.ctx().table_mut(returned).fields.insert_or_assign("__init", field);
    } else {
      f.built_name = 1;
    }
    const FunctionIndex id = b.function(f);
    const ExprId name = b.constant(S);
    // The name is read from the text recorded for the argument expression; the type `S` alone does
    // not say which name was passed.
    b.ctx().string_values.emplace(name, "Made");
    const std::vector<ExprId> args = {name};
    CallReturnInputs in;
    in.function = id;
    in.callee = b.constant(ValueType::function(id));
    in.call = b.constant(ValueType::any());
    in.args = args;
    const std::optional<ValueType> first = call_return_type(b.ctx(), in);
    ASSERT_TRUE(first && first->table_index()) << through_constructor;
    const TableIndex builder = *first->table_index();
    EXPECT_NE(builder, returned);
    // The builder table points at a second table through `builder`, and it is that table, not the
    // builder, that the class name maps to. `value_or(0)` avoids reading an empty optional; the
    // comparison below then decides.
    const TableIndex version(b.ctx().table(builder).builder.value_or(0));
    ASSERT_NE(b.ctx().classes.get("Made"), nullptr);
    EXPECT_EQ(*b.ctx().classes.get("Made"), version);
    // Once per call expression.
    const std::size_t tables = b.ctx().tables.size();
    // The same `in.call` is used again, so the answer must be repeated without a further table
    // being created.
    EXPECT_EQ(text_of(call_return_type(b.ctx(), in)), text_of(first));
    EXPECT_EQ(b.ctx().tables.size(), tables);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
