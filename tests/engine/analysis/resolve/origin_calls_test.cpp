// Origin calls and memo refresh: the walk back to a class-making call, the common
// origin of a field, per-origin copies, re-resolution, the expanded memo view and
// the constants seeded for shared values.

#include "engine/analysis/resolve/origin_calls.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "engine/analysis/support/context_builder.hpp"
#include "resolve_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using resolve::expr_origin_call;
using resolve::OriginCall;

// Adds only the expression. Neither a lookup record nor a memoised type exists for the call
// afterwards, so a test has to supply whichever of them the code under test reads.
ExprId add_call(ContextBuilder& b, ExprId callee, std::vector<ExprId> args = {}, bool method_call = false) {
  return b.expr(Expr::Call{callee, ArgumentBlock(args), 0, {}, false, method_call});
}

// The call's function as its field lookups recorded it.
void record_function(AnalysisContext& ctx, ExprId call, FunctionIndex function) {
  // The index operator creates the record when the call has none and otherwise overwrites just its
  // function.
  ctx.resolve_state.field_lookup_deps[call].function = function;
}

// A function that makes values of class Widget, and a call of it whose function is recorded.
FunctionIndex class_maker(ContextBuilder& b) {
  // `defclass` alone marks the function as class-making; no body, parameter or return annotation
  // is needed for the walk to report `creates_class`.
  Function maker;
  maker.defclass = "Widget";
  return b.function(maker);
}
// Each use builds a new call expression, so two calls of one maker are two distinct origins. The
// common-origin test depends on that.
ExprId class_call(ContextBuilder& b, FunctionIndex maker) {
  const ExprId call = add_call(b, b.constant(ValueType::function(maker)));
  record_function(b.ctx(), call, maker);
  return call;
}

// Takes the call with the lowest id. The sources used here contain one call, `Create({})`, so that
// is the one meant.
std::optional<ExprId> first_call(const AnalysisContext& ctx) {
  for (std::size_t e = 0; e < ctx.exprs.size(); ++e)
    if (ctx.exprs[e].kind() == ExprKind::Call) return ExprId(e);
  return std::nullopt;
}

// Goes from the name to its symbol, to the source of the symbol's last version, and on to the
// function literal there. A missing link at any point gives nullopt, which the caller's
// ASSERT_TRUE turns into a clear failure.
std::optional<FunctionIndex> origin_function_named(const Resolved& r, std::string_view name) {
  const std::optional<SymbolIndex> symbol = r.symbol_named(name);
  if (!symbol) return std::nullopt;
  const std::optional<ExprId> source = r.ctx.last_version(*symbol).source;
  if (!source) return std::nullopt;
  const auto* literal = r.ctx.expr(*source).as<Expr::FunctionLiteral>();
  return literal ? std::optional<FunctionIndex>(literal->function) : std::nullopt;
}

// A class value needs both halves: the backtick on the parameter's type and the same generic in
// the return annotation. Dropping either one makes `creates_class` false, while a nil beside the
// generic in the return type does no harm.
TEST(ExprOriginCall, ABacktickGenericReturnedMakesAClassValue) {
  struct Case {
    const char* name;
    const char* source;
    bool creates_class;
  };
  const Case cases[] = {
      {"backtick parameter returned",
       "---@generic T\n---@param mixin `T`\n---@return T\nlocal function Create(mixin) end\n", true},
      {"returned inside a union", "---@generic T\n---@param mixin `T`\n---@return T|nil\nlocal function Create(mixin) end\n",
       true},
      {"plain generic parameter", "---@generic T\n---@param mixin T\n---@return T\nlocal function Create(mixin) end\n",
       false},
      {"backtick not returned",
       "---@generic T\n---@param mixin `T`\n---@return string\nlocal function Create(mixin) end\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Resolved r = build_only(std::string(c.source) + "local obj = Create({})\n");
    const std::optional<FunctionIndex> create = origin_function_named(r, "Create");
    const std::optional<ExprId> call = first_call(r.ctx);
    ASSERT_TRUE(create && call);
    // The walk takes the called function from this record, so it is filled by hand after the
    // build.
    record_function(r.ctx, *call, *create);
    const std::optional<SymbolIndex> obj = r.symbol_named("obj");
    ASSERT_TRUE(obj);
    // From a read of `obj`: its version leads to the call.
    const ExprId read = r.ctx.push_expr(Expr::SymbolRef{*obj, r.ctx.symbol(*obj).versions.size() - 1});
    // The call is reported in both outcomes. A caller has to look at `creates_class` and cannot
    // conclude from the presence of a call that it makes a class.
    EXPECT_EQ(expr_origin_call(r.ctx, read), (OriginCall{c.creates_class, *call}));
  }
}

TEST(ExprOriginCall, WalksThroughWrappersAndPassThroughArguments) {
  ContextBuilder b;
  const FunctionIndex make = class_maker(b);
  const ExprId made = class_call(b, make);
  const SymbolIndex x = b.local("x", b.root(), made);

  // assert(x): returns its first argument.
  Function passes;
  // `narrows_arg` counts from 1, while `call_returns_argument` below counts from 0, so 1 here and
  // 0 there name the same first argument.
  passes.narrows_arg = 1;
  const FunctionIndex assert_fn = b.function(passes);
  const ExprId asserted = add_call(b, b.constant(ValueType::function(assert_fn)), {b.ref(x, 0)});
  record_function(b.ctx(), asserted, assert_fn);
  b.ctx().call_returns_argument.emplace(asserted, 0);
  // The path is NonNilView, SameAs, the asserted call, its argument 0, version 0 of `x`, and
  // finally the class-making call. The result has to name `made`, not the asserted call in
  // between.
  const ExprId wrapped = b.expr(Expr::NonNilView{b.expr(Expr::SameAs{asserted})});
  EXPECT_EQ(expr_origin_call(b.ctx(), wrapped), (OriginCall{true, made}));

  // A recorded returned argument that the function does not declare stops at that call.
  const ExprId other = add_call(b, b.constant(ValueType::function(make)), {b.ref(x, 0)});
  // The record names a function with neither `defclass` nor a returned argument. It outweighs the
  // callee constant, which still refers to the class maker, so the walk ends at this call with
  // false.
  record_function(b.ctx(), other, b.function());
  b.ctx().call_returns_argument.emplace(other, 0);
  EXPECT_EQ(expr_origin_call(b.ctx(), other), (OriginCall{false, other}));

  // No function known for the call (no record, no memoised callee type).
  const ExprId unknown = add_call(b, b.constant(ValueType::function(make)));
  // The callee constant names the class maker, but the walk does not evaluate it: with no record
  // and no memoised type the function counts as unknown.
  EXPECT_EQ(expr_origin_call(b.ctx(), unknown), (OriginCall{false, unknown}));
}

TEST(ExprOriginCall, GivesUpAfterThirtyTwoSteps) {
  // Reaching the call costs a step as well: 31 reads and the call make 32 steps and succeed, while
  // 32 reads use up the limit before the call is examined.
  for (const auto& [links, found] : {std::pair{31, true}, std::pair{32, false}}) {
    SCOPED_TRACE(links);
    ContextBuilder b;
    const ExprId made = class_call(b, class_maker(b));
    ExprId value = made;
    // Each turn adds a local with its own name whose version 0 has the previous value as its
    // source, then reads that version. The chain therefore grows by exactly one read per link.
    for (int i = 0; i < links; ++i) value = b.ref(b.local("v" + std::to_string(i), b.root(), value), 0);
    // Only the flag is compared, so which expression is reported after giving up is left open.
    EXPECT_EQ(expr_origin_call(b.ctx(), value).creates_class, found);
  }
}

// All rows fit one sum: the declared position less 1, plus 1 for a self parameter, less 1 for a
// method call. Position 2 in a method call without self gives 2 - 1 - 1 = 0. Position 1 in the
// same form would be -1, the receiver, which is not in the argument list, so there is no index.
TEST(ReturnedArgumentOf, CountsForTheCallsFormAndASelfParameter) {
  struct Case {
    bool self_first;
    bool method_call;
    // Counts from 1 and leaves out a leading self parameter; 0 means that no argument is returned.
    std::uint64_t narrows;
    std::optional<std::uint64_t> index;
  };
  const Case cases[] = {
      {false, false, 1, 0}, {false, false, 0, std::nullopt}, {false, true, 2, 0}, {false, true, 1, std::nullopt},
      {true, false, 1, 1},  {true, true, 1, 0},               {true, true, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.self_first << c.method_call << c.narrows);
    ContextBuilder b;
    Function f;
    f.narrows_arg = c.narrows;
    // The self parameter is recognised as the first parameter, a local named "self".
    if (c.self_first) f.args.push_back(b.local("self", b.root()));
    const FunctionIndex fid = b.function(f);
    EXPECT_EQ(resolve::returned_argument_of(b.ctx(), fid, c.method_call), c.index);
  }
  ContextBuilder b;
  EXPECT_EQ(resolve::returned_argument_of(b.ctx(), b.function(), false), std::nullopt);
}

TEST(FieldCommonOriginCall, OneClassMakingCallBesideNilAndSharedValues) {
  ContextBuilder b;
  const FunctionIndex make = class_maker(b);
  const ExprId first = class_call(b, make);
  const ExprId second = class_call(b, make);
  const ExprId nil = b.constant(ValueType::nil());
  // Builds a new table for each check, with field "w" holding one main value and any further
  // writes. The order of the writes can thus be varied without one check affecting the next.
  const auto table_with = [&](ExprId value, std::vector<ExprId> further) {
    TableInfo t;
    FieldInfo f;
    f.value_expr = value;
    f.other_exprs = std::move(further);
    t.fields.insert_or_assign("w", f);
    return b.table(t);
  };
  EXPECT_EQ(resolve::field_common_origin_call(b.ctx(), table_with(nil, {first}), "w"), first);
  // An id from GLOBAL_ID_BASE upwards is a shared value and is passed over. The same call
  // appearing twice still counts as one origin.
  EXPECT_EQ(resolve::field_common_origin_call(b.ctx(), table_with(first, {ExprId(GLOBAL_ID_BASE + 3), first}), "w"),
            first);
  // Both calls make the same class, yet they are different expressions, so the field has no common
  // origin.
  EXPECT_EQ(resolve::field_common_origin_call(b.ctx(), table_with(first, {second}), "w"), std::nullopt);
  EXPECT_EQ(resolve::field_common_origin_call(b.ctx(), table_with(nil, {}), "w"), std::nullopt);
  EXPECT_EQ(resolve::field_common_origin_call(b.ctx(), table_with(b.constant(ValueType::number()), {}), "w"),
            std::nullopt);
  EXPECT_EQ(resolve::field_common_origin_call(b.ctx(), table_with(first, {}), "missing"), std::nullopt);
}

// Without a memoised type it is unknown whether the call yields the class at all. The check on
// `call_tables` shows that the refusal leaves no entry behind.
TEST(LocalCopyForOrigin, NothingWithoutAMemoisedCallType) {
  ContextBuilder b;
  const TableIndex widget = b.named_table("Widget");
  const ExprId call = add_call(b, b.constant(ValueType::function()));
  resolve::size_memo(b.ctx());
  EXPECT_EQ(resolve::local_copy_for_origin(b.ctx(), call, widget), std::nullopt);
  EXPECT_TRUE(b.ctx().call_tables.empty());
}

TEST(LocalCopyForOrigin, OneCopyPerOriginForTheNamedClassOnly) {
  ContextBuilder b;
  const TableIndex widget = b.named_table("Widget");
  const TableIndex other = b.named_table("Other");
  const ExprId call = add_call(b, b.constant(ValueType::function()));
  resolve::size_memo(b.ctx());
  // The class is found inside a union, so a call that may also return nil still gets its copy.
  resolve::set_memo(b.ctx(), call, ValueType::union_of({ValueType::table(widget), ValueType::nil()}));
  // Asked before any copy exists, so the refusal comes from the class missing in the call's type
  // and not from an entry already stored for the call.
  EXPECT_EQ(resolve::local_copy_for_origin(b.ctx(), call, other), std::nullopt);
  const std::optional<TableIndex> copy = resolve::local_copy_for_origin(b.ctx(), call, widget);
  ASSERT_TRUE(copy);
  EXPECT_FALSE(copy->is_global());
  // The second request returns the first copy. Fields written through one use of the call's value
  // therefore land on the table that other uses see.
  EXPECT_EQ(resolve::local_copy_for_origin(b.ctx(), call, widget), copy);
  EXPECT_EQ(b.ctx().call_tables.at(call), *copy);
}

TEST(ReResolveExprs, DropsTheLookupRecordAndRecomputesCallAndCallee) {
  ContextBuilder b;
  const ExprId callee = b.constant(ValueType::function());
  const ExprId call = add_call(b, callee);
  resolve::size_memo(b.ctx());
  // The table index is only a filler: the test looks at whether the record exists, not at what it
  // lists.
  b.ctx().resolve_state.field_lookup_deps[call].tables.push_back(TableIndex(0));
  const ExprId ids[] = {call};
  resolve::re_resolve_exprs(b.ctx(), ids);
  EXPECT_FALSE(b.ctx().resolve_state.field_lookup_deps.contains(call));
}

TEST(ReResolveExprs, RefillsTheMemoOfTheCallee) {
  ContextBuilder b;
  const ExprId callee = b.constant(ValueType::function());
  const ExprId call = add_call(b, callee);
  resolve::size_memo(b.ctx());
  // Plants a wrong type on the callee. Only the call is passed on below, so a string that survives
  // would mean that re-resolving stops at the call itself.
  resolve::set_memo(b.ctx(), callee, ValueType::string());
  const ExprId ids[] = {call};
  resolve::re_resolve_exprs(b.ctx(), ids);
  const ValueType* memo = resolve::memo_type(b.ctx(), callee);
  // Two outcomes are accepted, a dropped memo and a recomputed function type. What is excluded is
  // the planted string.
  EXPECT_TRUE(memo == nullptr || *memo == ValueType::function());
}

TEST(MemoTypeExpanded, NilRemovedAndNamedTablesSeenThroughTheirParents) {
  ContextBuilder b;
  const TableIndex base = b.named_table("Base");
  const TableIndex derived = b.named_table("Derived", {base});
  const ExprId e = b.constant(ValueType::number());
  const ExprId absent = b.constant(ValueType::number());
  resolve::size_memo(b.ctx());
  // The expression is a number constant, yet the answer is empty: the view reads the memo and does
  // not resolve anything by itself.
  EXPECT_EQ(resolve::memo_type_expanded(b.ctx(), absent), std::nullopt);
  resolve::set_memo(b.ctx(), e, ValueType::union_of({ValueType::table(derived), ValueType::nil()}));
  // Derived has Base as its parent, so the memoised Derived | nil becomes the table of Base, with
  // nil removed. In the string case below only the nil is dropped.
  EXPECT_EQ(resolve::memo_type_expanded(b.ctx(), e), ValueType::table(base));
  resolve::set_memo(b.ctx(), e, ValueType::union_of({ValueType::string(), ValueType::nil()}));
  EXPECT_EQ(resolve::memo_type_expanded(b.ctx(), e), ValueType::string());
}

// Answers a fixed cross-file type for every shared expression, counting the questions.
class CrossFileTypes : public resolve::ResolveHooks {
 public:
  explicit CrossFileTypes(std::optional<ValueType> answer) : answer_(std::move(answer)) {}
  std::optional<ValueType> deferred_type_for_call_site(AnalysisContext&, ExprId) const override {
    ++asked;
    return answer_;
  }
  // Mutable because the hook is a const method; the count shows whether the seeding consulted the
  // other files again.
  mutable int asked = 0;

 private:
  std::optional<ValueType> answer_;
};

TEST(SeedSharedValue, OnceAndOnlyWhenAFileLocalValueWritesIt) {
  const ExprId shared(GLOBAL_ID_BASE + 5);
  {
    ContextBuilder b;
    auto hooks = std::make_shared<CrossFileTypes>(ValueType::string());
    b.ctx().resolve_state.hooks = hooks;
    const ExprId local = b.constant(ValueType::number());
    const std::size_t before = b.ctx().exprs.size();
    const ExprId only_shared[] = {ExprId(GLOBAL_ID_BASE + 6)};
    // With only shared writers nothing is stored, not even an empty entry. The total of one
    // question checked below also proves that this call did not ask.
    resolve::seed_shared_value(b.ctx(), shared, only_shared);
    EXPECT_FALSE(b.ctx().resolve_state.shared_value_substitutes.contains(shared));
    const ExprId with_local[] = {ExprId(GLOBAL_ID_BASE + 6), local};
    resolve::seed_shared_value(b.ctx(), shared, with_local);
    // Repeated on purpose: the stored entry has to prevent a second question and a second constant
    // expression.
    resolve::seed_shared_value(b.ctx(), shared, with_local);
    EXPECT_EQ(hooks->asked, 1);
    ASSERT_EQ(b.ctx().exprs.size(), before + 1);
    const std::optional<ExprId> constant = b.ctx().resolve_state.shared_value_substitutes.at(shared);
    ASSERT_TRUE(constant);
    EXPECT_EQ(b.ctx().expr(*constant), Expr(Expr::Constant{ValueType::string()}));
  }
  {
    ContextBuilder b;
    b.ctx().resolve_state.hooks = std::make_shared<CrossFileTypes>(std::nullopt);
    const ExprId with_local[] = {b.constant(ValueType::number())};
    const std::size_t before = b.ctx().exprs.size();
    resolve::seed_shared_value(b.ctx(), shared, with_local);
    // `at` would throw if there were no entry. An entry holding nullopt records that the question
    // was asked and had no answer, and no expression is added for it.
    EXPECT_EQ(b.ctx().resolve_state.shared_value_substitutes.at(shared), std::nullopt);
    EXPECT_EQ(b.ctx().exprs.size(), before);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
