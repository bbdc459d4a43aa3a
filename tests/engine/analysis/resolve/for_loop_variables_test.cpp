// Variables of generic for loops: declared and inferred iterator returns, callable
// tables, generic iterators and the key and value types of the loop state.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/rules.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "short_types.hpp"
#include "engine/analysis/support/table_fixtures.hpp"
#include "engine/analysis/versions.hpp"
#include "fake_resolve_hooks.hpp"
#include "resolve_fixture.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

using annotations::AnnotationType;
using core::ValueType;
using namespace testing::short_types;
using testing::ContextBuilder;
using testing::keyed_table;

// Positions count from zero, so 0 is the loop's first variable. An empty type means that the
// lookup gives no answer, which is not the same as answering nil.
struct LoopCase {
  const char* what;
  std::uint64_t position;
  std::optional<ValueType> type;
};

// Checks run in order on one context. Each failure is reported under the case's own text and the
// remaining cases still run.
void expect_positions(AnalysisContext& ctx, ExprId iterator, std::optional<ExprId> state,
                      const std::vector<LoopCase>& cases) {
  for (const LoopCase& c : cases) {
    EXPECT_EQ(for_loop_variable_type(ctx, iterator, c.position, state), c.type) << c.what;
  }
}

TEST(ForLoopVariables, DeclaredReturnsLoseNilAtTheFirstPosition) {
  ContextBuilder b;
  Function f;
  // The typed returns and the raw annotations run in parallel. The second and third returns have
  // the same type, string or nil, and differ only in the raw list, so the raw annotation alone
  // decides that position 2 gives string while position 1 keeps its nil.
  f.return_annotations = {or_nil(N), or_nil(S), or_nil(S)};
  f.return_annotations_raw = {AnnotationType::simple("number?"), AnnotationType::simple("string?"),
                              AnnotationType::non_nil(AnnotationType::simple("string"))};
  const ExprId iterator = b.constant(ValueType::function(b.function(f)));
  // A generic for loop stops as soon as its first value is nil, so inside the body that variable
  // cannot be nil: the declared `number?` becomes number at position 0. Later values may be nil
  // while the loop goes on.
  expect_positions(b.ctx(), iterator, std::nullopt,
                   {{"the first variable is never nil", 0, N},
                    {"later ones keep their nil", 1, or_nil(S)},
                    {"unless the annotation is non-nil", 2, S},
                    {"past the declared returns, without a state", 3, std::nullopt}});

  Function repeating;
  repeating.return_annotations = {N, S};
  // With a vararg return the last declared type stands for the positions after it: of number and
  // string, positions 2 and 4 both read string. The function above lacks the flag and gives
  // nothing past its list.
  repeating.has_vararg_return = true;
  const ExprId vararg_iterator = b.constant(ValueType::function(b.function(repeating)));
  expect_positions(b.ctx(), vararg_iterator, std::nullopt,
                   {{"the second return", 1, S}, {"repeated for the third", 2, S}, {"and the fifth", 4, S}});
}

TEST(ForLoopVariables, InferredReturnSlotsWhenNothingUsableIsDeclared) {
  ContextBuilder b;
  const ScopeIndex body = b.scope(b.root());
  Function f;
  f.scope = body;
  // A bare type variable is a declared return that names no concrete type, and no generics are
  // listed here to bind it. The lookup therefore has to go on to the inferred return slots.
  f.return_annotations = {ValueType::type_variable("T")};
  const FunctionIndex fn = b.function(f);
  // Inferred returns live as symbols keyed by function and return index. Slot 0 is declared in the
  // body scope and typed string or nil, which gives string for the first variable; nothing is
  // declared for slot 1, so position 1 has no answer.
  const auto [slot, version] = declare_symbol(b.ctx(), SymbolName::function_ret(fn, 0), body, DefNode{});
  b.resolve(slot, version, or_nil(S));
  const ExprId iterator = b.constant(ValueType::function(fn));
  expect_positions(b.ctx(), iterator, std::nullopt,
                   {{"the slot's inferred type, nil removed", 0, S}, {"no slot at 1", 1, std::nullopt}});
}

TEST(ForLoopVariables, KeyAndValueTypesOfTheState) {
  ContextBuilder b;
  // The value type includes nil on purpose: position 1 must give plain number, which shows that
  // nil is removed from the values too.
  const TableIndex strings = b.table(keyed_table(S, or_nil(N)));
  const TableIndex numbers = b.table(keyed_table(N, ValueType::boolean()));
  const ExprId state = b.constant(ValueType::table(strings));
  // Both members of the union contribute, in their order: the keys give string or number, the
  // values number or boolean.
  const ExprId both = b.constant(ValueType::union_pair(ValueType::table(strings), ValueType::table(numbers)));

  // `for k, v in next, t`: an iterator that gives nothing usable.
  const ExprId next = b.constant(ValueType::function(b.function()));
  expect_positions(b.ctx(), next, state,
                   {{"keys", 0, S}, {"values without nil", 1, N}, {"no third value", 2, std::nullopt}});
  expect_positions(b.ctx(), next, both,
                   {{"keys of both tables", 0, ValueType::union_pair(S, N)},
                    {"values of both tables", 1, ValueType::union_pair(N, ValueType::boolean())}});
  // No state at all.
  expect_positions(b.ctx(), next, std::nullopt, {{"no state", 0, std::nullopt}});

  // `for k, v in pairs(t)`: the call's first argument is the state; the call itself has no type.
  const ExprId pairs = b.constant(ValueType::function());
  Expr::Call call = call_of(pairs);
  // The table reaches the lookup through the call's argument alone, as the separate state passed
  // below is empty.
  call.args = ArgumentBlock(std::vector<ExprId>{state});
  const ExprId pairs_call = b.expr(call);
  expect_positions(b.ctx(), pairs_call, std::nullopt, {{"keys", 0, S}, {"values", 1, N}, {"third", 2, std::nullopt}});
  const ExprId bare_call = b.expr(call_of(pairs));
  // The table is passed as the state here, yet the answer is empty: an iterator that is itself a
  // call takes its state from its own arguments, and this one has none.
  expect_positions(b.ctx(), bare_call, state, {{"a call without arguments", 0, std::nullopt}});
  // A state that is no table.
  expect_positions(b.ctx(), next, b.constant(S), {{"a string state", 0, std::nullopt}});
}

TEST(ForLoopVariables, GenericIteratorsBindTheirFirstParameterToTheState) {
  ContextBuilder b;
  auto hooks = std::make_shared<testing::FakeResolveHooks>();
  b.ctx().resolve_state.hooks = hooks;
  Function f;
  f.generics = {{"T", std::nullopt}};
  f.args = {b.local("t", b.root())};
  f.param_annotations = {AnnotationType::simple("T")};
  // Parameter and return share T, so the state's type flows from the first to the second. T is
  // bound to string or nil, the return becomes the same, and position 0 then loses its nil and
  // gives string.
  f.return_annotations = {ValueType::type_variable("T")};
  const ExprId iterator = b.constant(ValueType::function(b.function(f)));
  const ExprId state = b.constant(or_nil(S));
  expect_positions(b.ctx(), iterator, state, {{"the state's type, nil removed at 0", 0, S}});
  // Without the default substitution the type variable stays and nothing is usable.
  b.ctx().resolve_state.hooks = nullptr;
  expect_positions(b.ctx(), iterator, state, {{"unsubstituted", 0, std::nullopt}});
}

TEST(ForLoopVariables, CallableTablesProjectOrDeclareTheirIterator) {
  ContextBuilder b;
  auto hooks = std::make_shared<testing::FakeResolveHooks>();
  b.ctx().resolve_state.hooks = hooks;
  Function projected_call;
  // Return 0 is projected through the type parameter F, so the loop variables come from the
  // returns of whichever function F stands for, not from the call signature's own returns.
  projected_call.return_projections = {{0, annotations::UtilityReturns{"F", std::nullopt}}};
  TableInfo projecting;
  projecting.generic_params = {"K", "F"};
  projecting.call_signature = b.function(projected_call);
  const ExprId iterator = b.constant(ValueType::table(b.table(projecting)));

  Function g;
  g.return_annotations = {N, or_nil(S)};
  // The two arguments line up with the generic parameters K and F, which makes F the function g.
  hooks->args = {S, ValueType::function(b.function(g))};
  // Reading past g's two returns gives nil at position 2, where a plain function iterator without
  // a state gives no answer at all.
  expect_positions(b.ctx(), iterator, std::nullopt,
                   {{"the projected function's return", 0, N},
                    {"unfiltered", 1, or_nil(S)},
                    {"past its returns: nil", 2, NIL}});

  Function declaring_call;
  // The nil survives at position 0 here, unlike for a plain function iterator: returns declared on
  // a table's call signature are passed on as they stand.
  declaring_call.return_annotations = {or_nil(S)};
  TableInfo declaring;
  declaring.call_signature = b.function(declaring_call);
  const ExprId declared = b.constant(ValueType::table(b.table(declaring)));
  expect_positions(b.ctx(), declared, std::nullopt, {{"declared and unfiltered", 0, or_nil(S)}});
}

TEST(ForLoopVariables, ThroughTheIrBuild) {
  testing::Resolved r = testing::resolve_source(
      "---@return number?\n---@return string?\nlocal function iter() end\nfor a, b in iter do end\n");
  AnalysisContext& ctx = r.ctx;
  // The variables a and b sit at positions 0 and 1, so a loses the nil of `number?` while b keeps
  // the one of `string?`.
  for (const auto& [name, type] : std::vector<std::pair<const char*, ValueType>>{{"a", N}, {"b", or_nil(S)}}) {
    const std::optional<SymbolIndex> symbol = r.symbol_named(name);
    ASSERT_TRUE(symbol.has_value()) << name;
    // A loop variable's first version has a call-return expression as its source. That expression
    // carries the iterator, the position and the state, which are the inputs the lookup needs.
    const std::optional<ExprId> source = ctx.symbol(*symbol).versions.front().source;
    ASSERT_TRUE(source.has_value()) << name;
    const auto* loop = ctx.expr(*source).as<Expr::CallReturn>();
    ASSERT_NE(loop, nullptr) << name;
    // The payload is copied because the lookup takes the context by mutable reference; the
    // arguments then do not depend on a pointer into the context's expressions.
    const Expr::CallReturn payload = *loop;
    EXPECT_EQ(for_loop_variable_type(ctx, payload.callee, payload.index, payload.argument), type) << name;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve
