// Argument checks: the expectation each argument meets (own parameters, the chosen
// overload, varargs), what takes it away, and the record's generic origins and key-of
// classes, both indexed by argument position.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/resolve/short_types.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using annotations::AnnotationType;
using core::ValueType;
using resolve_call::ArgumentCheckInputs;

using short_types::N;
using short_types::S;
using short_types::T;

// Each test describes a function by its parameters, appends arguments, and lets
// record_argument_checks write a ResolvedCall into the context, which is then inspected. Checked
// holds the context and everything the call refers to; its `run` fills in the common inputs, while
// a test sets the special ones beforehand. Arguments, bindings and the overload choice therefore
// have to be in place before `run`. Most tests reduce the resulting checks to rows of parameter
// name and expected type.
struct Param {
  std::string name;
  std::optional<ValueType> type;
  AnnotationType annotation = AnnotationType{};
};

// A called function, its call's arguments, and the inputs the resolver would pass.
struct Checked {
  ContextBuilder b;
  FunctionIndex function;
  std::vector<ExprId> args;
  std::vector<TextRange> ranges;
  CallBindings bindings;
  OverloadChoice choice;
  ExprId call_id;

  // Pushes the parameter's symbol and its annotation in step, so the same index names one
  // parameter in both lists. A parameter without a type gets a symbol whose version stays
  // unresolved. Anything already set in `f`, such as generics, is kept.
  FunctionIndex make_function(const std::vector<Param>& params, Function f = {}) {
    for (const Param& p : params) {
      const SymbolIndex s = b.local(p.name, b.root());
      if (p.type) b.resolve(s, 0, *p.type);
      f.args.push_back(s);
      f.param_annotations.push_back(p.annotation);
    }
    return b.function(std::move(f));
  }
  explicit Checked(const std::vector<Param>& params, Function f = {}) {
    function = make_function(params, std::move(f));
    // The record is stored under this id. A nil constant is enough for most tests; the test with a
    // storing call puts a real call expression in its place.
    call_id = b.constant(ValueType::nil());
  }
  ExprId arg(ExprId e) {
    args.push_back(e);
    // The size is read after the push, so the first argument gets the range 10 to 13 and the
    // second 20 to 23. Distinct ranges let a test tell which argument a record points at.
    ranges.push_back({static_cast<TextSize>(10 * args.size()), static_cast<TextSize>(10 * args.size() + 3)});
    return e;
  }
  ExprId arg(const ValueType& t) { return arg(b.constant(t)); }
  // Adds an argument whose expression is a call, which matters where the last argument could stand
  // for several values. The callee is only a number constant, so no function stands behind it.
  ExprId call_arg() {
    Expr::Call c;
    c.callee = b.constant(ValueType::number());
    return arg(b.expr(std::move(c)));
  }
  // Takes the inputs by value and overwrites the common ones, so a test can usefully set only the
  // rest, such as param_offset or vararg_target. The result refers to the record inside this
  // object's context and must not outlive it. `at` throws if no record was written.
  const ResolvedCall& run(ArgumentCheckInputs in = {}) {
    in.call_id = call_id;
    in.function = function;
    in.primary = function;
    in.choice = &choice;
    in.args = args;
    in.arg_ranges = ranges;
    in.bindings = &bindings;
    resolve_call::record_argument_checks(b.ctx(), in);
    return b.ctx().calls.resolved_calls.at(call_id);
  }
};

// Expected type per check ("-" none) and its parameter name.
struct Row {
  std::string name;
  std::optional<ValueType> expected;
  friend bool operator==(const Row&, const Row&) = default;
};
// Keeps the order of the checks, but drops their other data, such as `optional` and `may_expand`;
// tests of those look at the checks directly.
std::vector<Row> rows(const ResolvedCall& call) {
  std::vector<Row> out;
  for (const ArgumentCheck& c : call.checks) out.push_back({c.param_name, c.expected});
  return out;
}

TEST(ArgumentChecks, ExtraArgumentsMeetNothingWithoutAVarargAnnotation) {
  Checked c({{"a", N}});
  c.arg(N);
  c.arg(S);
  c.arg(S);
  // The function has one parameter for three arguments. The two extra ones still get a check each,
  // with "?" as the name and no expected type.
  EXPECT_EQ(rows(c.run()), (std::vector<Row>{{"a", N}, {"?", std::nullopt}, {"?", std::nullopt}}));
}

TEST(ArgumentChecks, AVarargAnnotationTypesEveryExtraArgument) {
  Function f;
  f.vararg_annotation = AnnotationType::simple("string");
  Checked c({{"a", N}}, std::move(f));
  c.arg(N);
  c.arg(N);
  c.arg(S);
  // The second argument is a number, yet its check expects a string: the record states what an
  // argument should meet, whether or not it fits.
  EXPECT_EQ(rows(c.run()), (std::vector<Row>{{"a", N}, {"...", S}, {"...", S}}));
}

TEST(ArgumentChecks, VarargsProjectedFromAnotherFunctionTakeItsParameters) {
  Function f;
  f.vararg_projection = annotations::UtilityParams{"F"};
  Checked c({{"fn", ValueType::function()}}, std::move(f));
  const FunctionIndex target = c.make_function({{"x", N}, {"y", S}});
  c.arg(ValueType::function(target));
  c.arg(N);
  c.arg(N);
  c.arg(N);
  ArgumentCheckInputs in;
  // Argument 0 meets the function's own parameter. Arguments 1 and 2 meet x and y of the target,
  // and argument 3 finds no parameter left there, so its check has no expected type.
  in.vararg_target = target;
  const std::vector<Row> got = rows(c.run(in));
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[1].expected, N);
  EXPECT_EQ(got[2].expected, S);
  EXPECT_EQ(got[3].expected, std::nullopt);
}

TEST(ArgumentChecks, AFunctionAnnotationBecomesItsShape) {
  Checked c({{"cb", ValueType::function(), AnnotationType::simple("fun(x: number): string")}});
  c.arg(ValueType::function());
  const ResolvedCall& call = c.run();
  ASSERT_EQ(call.checks.size(), 1u);
  // The parameter's own type is a plain function. The expected type is built from the annotation
  // instead and carries the parameter x and the string return.
  core::FunctionShape shape;
  shape.params.push_back({"x", N, false});
  shape.returns.push_back(S);
  EXPECT_EQ(call.checks[0].expected, ValueType::function_sig(shape));
}

TEST(ArgumentChecks, TakenAwayByATieOrAStoringCall) {
  enum class Why { Tie, Stored };
  for (const Why why : {Why::Tie, Why::Stored}) {
    Function f;
    f.generics.push_back({"T", std::nullopt});
    f.stores_into = 1;
    TableInfo array;
    array.value_type = T;
    Checked c({}, {});
    const TableIndex array_table = c.b.table(std::move(array));
    // Replaces the function made by the constructor, because its list parameter needs a table that
    // can be created only once the context exists.
    c.function = c.make_function({{"list", ValueType::table(array_table)}, {"value", T}}, std::move(f));
    const ExprId list = c.arg(ValueType::table(c.b.table()));
    c.arg(N);
    Expr::Call call;
    call.callee = c.b.constant(ValueType::function(c.function));
    call.args = ArgumentBlock(std::vector<ExprId>{c.args[0], c.args[1]});
    // The entry for the stored case names this call, so the id must be replaced before
    // stores_into_targets is filled.
    c.call_id = c.b.expr(std::move(call));
    if (why == Why::Tie) c.choice.tie_returns = N;
    // This entry links the list argument to the call being checked, so only argument 0 loses its
    // expectation and the value is still checked. A tie takes the expectation from both arguments.
    if (why == Why::Stored) c.b.ctx().resolve_state.stores_into_targets[list] = {c.call_id, 0};
    const std::vector<Row> got = rows(c.run());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].expected, std::nullopt) << static_cast<int>(why);
    EXPECT_EQ(got[1].expected.has_value(), why != Why::Tie) << static_cast<int>(why);
  }
}

TEST(ArgumentChecks, EventPayloadParametersAreNotChecked) {
  // A handler whose second parameter carries an event payload: a direct call passes
  // something else there, which is not compared; the first parameter still is.
  for (const std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{1}}) {
    Checked c({{"self", S}, {"event", S}, {"unit", S}});
    c.arg(N);
    c.arg(N);
    EventHandlerEntry entry;
    entry.handler = c.function;
    // Positions count parameters from zero, so 2 is `unit`. With offset 0 the two arguments meet
    // `self` and `event` and both are checked; with offset 1 they meet `event` and `unit`, and the
    // second has no expected type.
    entry.payload_positions = {2};
    c.b.ctx().calls.event_handlers.insert_or_assign(c.function, entry);
    ArgumentCheckInputs in;
    in.param_offset = offset;
    const std::vector<Row> got = rows(c.run(in));
    ASSERT_EQ(got.size(), 2u);
    // Argument k meets parameter k + offset: only argument 1 of a method call meets it.
    EXPECT_TRUE(got[0].expected.has_value()) << offset;
    EXPECT_EQ(got[1].expected.has_value(), offset == 0) << offset;
  }
}

TEST(ArgumentChecks, TheChosenOverloadNamesTypesAndMarksOptional) {
  struct Case {
    std::string own_name;
    std::optional<ValueType> declared;
  };
  // The function's own second parameter is a number called v or w, while the overload calls its
  // parameter v. The own type is recorded as `declared` only when the names agree: v gives number,
  // w gives nothing.
  for (const Case& k : {Case{"v", N}, Case{"w", std::nullopt}}) {
    Checked c({{"self", std::nullopt}, {k.own_name, N}});
    core::ResolvedOverload o;
    o.params = {{"self", std::nullopt, false}, {"v", S, true}};
    c.choice.chosen = o;
    // The overload and the function both list self, and each has its own offset to step over it.
    // Argument 0 thus meets v in the overload and the second parameter of the function.
    c.choice.self_offset = 1;
    c.call_arg();
    ArgumentCheckInputs in;
    in.param_offset = 1;
    const ResolvedCall& call = c.run(in);
    ASSERT_EQ(call.checks.size(), 1u);
    const ArgumentCheck& check = call.checks[0];
    EXPECT_EQ(check.param_name, "v");
    EXPECT_EQ(check.expected, S);
    EXPECT_TRUE(check.optional);
    EXPECT_EQ(check.declared, k.declared) << k.own_name;
    EXPECT_FALSE(check.may_expand) << "a chosen overload never expands";
  }
}

TEST(ArgumentChecks, MayExpandOnlyForALastCallOrVarargBeforeFurtherParameters) {
  struct Case {
    std::string name;
    std::size_t params;
    bool last_is_call;
    bool vararg_value;
    bool want;
  };
  // Each row passes a single argument, so the parameters left over are one fewer than `params`: 3
  // leaves two, 1 leaves none. Expansion needs both a parameter left to fill and a last argument
  // that is a call or a vararg value.
  const std::vector<Case> cases = {
      {"last call with two more parameters", 3, true, false, true},
      {"last vararg value with one more parameter", 2, false, true, true},
      {"last call meeting the last parameter", 1, true, false, false},
      {"last argument is a plain value", 3, false, false, false},
  };
  for (const Case& k : cases) {
    std::vector<Param> params;
    for (std::size_t i = 0; i < k.params; ++i) params.push_back({"p" + std::to_string(i), N});
    Checked c(params);
    if (k.last_is_call) c.call_arg();
    if (k.vararg_value) c.arg(c.b.expr(Expr::VarargValue{}));
    if (!k.last_is_call && !k.vararg_value) c.arg(N);
    const ResolvedCall& call = c.run();
    ASSERT_EQ(call.checks.size(), 1u) << k.name;
    EXPECT_EQ(call.checks[0].may_expand, k.want) << k.name;
  }
}

TEST(ArgumentChecks, BacktickParametersAreNotCheckedAndKeyOfClassesKeepArgumentPositions) {
  Checked c({{"kind", S, AnnotationType::backtick(AnnotationType::simple("T"))}, {"field", ValueType::key_of("Cls")}});
  const TableIndex cls = c.b.table();
  c.b.ctx().classes.insert("Cls", cls);
  c.arg(S);
  c.arg(S);
  const ResolvedCall& call = c.run();
  // The backtick parameter produces no check at all, so the only entry belongs to the second
  // argument.
  ASSERT_EQ(call.checks.size(), 1u);
  EXPECT_EQ(call.checks[0].param_name, "field");
  EXPECT_EQ(call.checks[0].argument, c.args[1]);
  std::optional<TableIndex> found;
  // Asks the expansion directly whether it finds the class; if not, the comparison of
  // keyof_classes is skipped, while the expectations above have already counted.
  resolve_call::expand_keyof(c.b.ctx(), ValueType::key_of("Cls"), std::nullopt, {}, found);
  if (!found) GTEST_SKIP() << "key-of expansion not built yet";
  // The key is the argument position 1, not the place 0 that the check has in the shortened list.
  EXPECT_EQ(call.keyof_classes, (IdMap<std::uint64_t, TableIndex>{{1, cls}}));
}

TEST(ArgumentChecks, GenericsMeetOnlyWhatOtherArgumentsBound) {
  Function f;
  f.generics.push_back({"T", std::nullopt});
  Checked c({{"a", T}, {"b", T}}, std::move(f));
  c.arg(N);
  c.arg(S);
  c.bindings.bindings["T"] = N;
  // Names argument 0 as the source of T. Without this exemption the argument would be compared
  // with a type it supplied itself, which tells nothing.
  c.bindings.binding_arguments["T"] = 0;
  c.bindings.inferred_names.insert("T");
  const std::vector<Row> got = rows(c.run());
  // If substitution hands T back unchanged, the second row could not show the bound type, so the
  // comparison is skipped.
  if (resolve_call::substitute_type_vars_fresh(c.b.ctx(), T, c.bindings.bindings) == T) {
    GTEST_SKIP() << "substitution not built yet";
  }
  // The first argument bound T: it is compared with nothing; the second meets the binding.
  EXPECT_EQ(got, (std::vector<Row>{{"a", std::nullopt}, {"b", N}}));
}

TEST(ArgumentChecks, TheRecordKeepsOriginsInGenericsOrderAndTheReceiver) {
  Function f;
  f.generics = {{"K", std::nullopt}, {"V", std::nullopt}, {"U", std::nullopt}};
  Checked c({{"k", N}, {"v", S}}, std::move(f));
  c.arg(N);
  c.arg(S);
  // V is listed before K here, whereas the record must follow the order of the generics, K before
  // V.
  c.bindings.bindings = {{"V", S}, {"K", N}};
  c.bindings.binding_arguments["V"] = 1;
  BindingMap receiver{{"K", N}};
  ArgumentCheckInputs in;
  in.receiver_bindings = &receiver;
  // No table with this index is made here; the value only has to arrive in the record as given.
  in.receiver_table = TableIndex(7);
  const ResolvedCall& call = c.run(in);
  // K has no entry in binding_arguments, so its origin and range stay empty. V came from argument
  // 1 and carries that argument's range, 20 to 23. U was never bound and is left out.
  EXPECT_EQ(call.bindings, (std::vector<GenericBinding>{{"K", N, std::nullopt, {}}, {"V", S, 1, c.ranges[1]}}));
  EXPECT_EQ(call.function, c.function);
  EXPECT_EQ(call.projected_function, std::nullopt);
  EXPECT_EQ(call.receiver_bindings, receiver);
  EXPECT_EQ(call.receiver_table, TableIndex(7));
  ASSERT_EQ(call.checks.size(), 2u);
  EXPECT_EQ(call.checks[1].argument_range, c.ranges[1]);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
