// Parameter types from call sites: candidates, the merge of the gathered evidence into
// one type, the agreement and nil rules, the marks of unexplained field reads, and the
// repetitions.
#include <gtest/gtest.h>

#include "engine/analysis/resolve/iteration_steps.hpp"
#include "iteration_fakes.hpp"
#include "resolve_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using resolve::infer_param_types_from_calls;

// The step's result is compared with exactly this union, so inputs and expected values are built
// by the same helper.
ValueType nilable(ValueType t) { return ValueType::union_of({std::move(t), ValueType::nil()}); }

// The defaults let a table row name only the evidence it is about. Field uses and
// `generic_dependent` are not covered here; the tests about marks set them on the returned value.
ParamUseEvidence evidence_of(std::vector<ValueType> demands, std::vector<ValueType> supporting = {},
                             std::vector<ValueType> arguments = {}, bool nilable_uses = false) {
  ParamUseEvidence e;
  e.demands = std::move(demands);
  e.supporting = std::move(supporting);
  e.argument_types = std::move(arguments);
  e.nilable = nilable_uses;
  return e;
}

// The hooks are kept beside the context so that a test can read the call counter after the run, or
// run the step again on the same context with the same evidence.
struct ParamStepRun {
  Resolved r;
  std::shared_ptr<IterationHooks> hooks;
  bool changed = false;
};

// Builds `source`, gives each named parameter its evidence, runs the step once.
ParamStepRun run_with(std::string_view source, std::vector<std::pair<std::string, ParamUseEvidence>> evidence,
             const std::function<void(IterationHooks&)>& adjust = {}) {
  auto hooks = std::make_shared<IterationHooks>();
  // The adjustment runs before the evidence hook is installed below, so an `evidence` function set
  // by `adjust` would be overwritten.
  if (adjust) adjust(*hooks);
  ResolveSetup setup;
  setup.hooks = hooks;
  ParamStepRun run{build_only(source, setup), hooks};
  IdMap<SymbolIndex, ParamUseEvidence> by_symbol;
  // Names can be turned into symbols only once the source is built. Each name must occur in the
  // source, because the lookup result is dereferenced without a check.
  for (auto& [name, e] : evidence) by_symbol.insert_or_assign(*run.r.symbol_named(name), std::move(e));
  // The map is captured by value because the hook outlives this function through `run.hooks`. The
  // candidate set is ignored, so every gathering returns the same evidence, even for a parameter
  // that already has a type.
  hooks->evidence = [by_symbol](AnalysisContext&, const IdSet<SymbolIndex>&) { return by_symbol; };
  run.changed = infer_param_types_from_calls(run.r.ctx);
  return run;
}

// Version 0 is the one the step is expected to type. An empty result means that the step left the
// parameter untyped.
std::optional<ValueType> first_resolved(const ParamStepRun& run, std::string_view name) {
  return run.r.ctx.version(*run.r.symbol_named(name), 0).resolved;
}

TEST(CallSiteParams, MergeOfTheEvidence) {
  const ValueType number = ValueType::number();
  const ValueType string = ValueType::string();
  struct Case {
    const char* what;
    ParamUseEvidence evidence;
    std::optional<ValueType> expected;
  };
  // An empty expected type means the parameter must stay untyped. Supporting evidence and
  // arguments differ in strength: a supporting string against a demand for number is ignored and
  // number stays, while the arguments number and string block the type altogether, even when the
  // demand is Any and would accept both.
  const std::vector<Case> cases = {
      {"agreeing demands", evidence_of({number, number}), number},
      {"demands with nothing in common", evidence_of({number, string}), std::nullopt},
      {"no demands", evidence_of({}, {number}), std::nullopt},
      {"supporting evidence that does not meet falls back", evidence_of({number}, {string}), number},
      {"nilable demands keep one nil", evidence_of({nilable(number)}), nilable(number)},
      {"nilable uses", evidence_of({number}, {}, {}, true), nilable(number)},
      {"a nil argument", evidence_of({number}, {}, {ValueType::nil()}), nilable(number)},
      {"conflicting arguments", evidence_of({number}, {}, {number, string}), std::nullopt},
      {"conflict under Any", evidence_of({ValueType::any()}, {}, {number, string}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ParamStepRun run = run_with("local function f(a) end\n", {{"a", c.evidence}});
    EXPECT_EQ(first_resolved(run, "a"), c.expected);
    // With a single parameter, the step reports a change exactly when it typed that parameter, so
    // each refusal must also return false.
    EXPECT_EQ(run.changed, c.expected.has_value());
  }
}

TEST(CallSiteParams, FittingComparedLiteralsReplaceTheMergedType) {
  const ValueType on = ValueType::string_literal("on");
  const ValueType off = ValueType::string_literal("off");
  // The demand alone would give plain string. The hook offers the literals "on" and "off", both of
  // which are strings, so their union replaces the wider type.
  const ParamStepRun run = run_with("local function f(a) end\n", {{"a", evidence_of({ValueType::string()})}},
                           [&](IterationHooks& h) {
                             h.literals = [&](const ParamUseEvidence&, const ValueType&) {
                               return std::vector<ValueType>{on, off};
                             };
                           });
  EXPECT_EQ(first_resolved(run, "a"), ValueType::union_of({on, off}));
}

// Number and string as arguments leave a parameter untyped in the merge test. Left and Right
// disagree too, but both have Base as a parent and Base is what the demand asks for, so the
// parameter gets Base.
TEST(CallSiteParams, ConflictingClassArgumentsToleratedUnderTheirCommonClass) {
  auto hooks = std::make_shared<IterationHooks>();
  ResolveSetup setup;
  setup.hooks = hooks;
  Resolved r = build_only("local function f(a) end\n", setup);
  AnalysisContext& ctx = r.ctx;
  // The index is read from the size before the push, so it names the slot that the next push
  // fills. No other table may be added in between.
  const TableIndex base(ctx.tables.size());
  TableInfo base_info;
  base_info.name = "Base";
  ctx.tables.push_back(base_info);
  std::vector<ValueType> args;
  for (const char* name : {"Left", "Right"}) {
    TableInfo derived;
    derived.name = name;
    derived.parents = {base};
    // This refers to the table appended on the next line, by the same rule as for `base`.
    args.push_back(ValueType::table(TableIndex(ctx.tables.size())));
    ctx.tables.push_back(derived);
  }
  const SymbolIndex a = *r.symbol_named("a");
  const ParamUseEvidence evidence = evidence_of({ValueType::table(base)}, {}, args);
  // Capturing by reference is enough here, since the step runs while `a` and `evidence` are still
  // in scope.
  hooks->evidence = [&](AnalysisContext&, const IdSet<SymbolIndex>&) {
    return IdMap<SymbolIndex, ParamUseEvidence>{{a, evidence}};
  };
  EXPECT_TRUE(infer_param_types_from_calls(ctx));
  EXPECT_EQ(ctx.version(a, 0).resolved, ValueType::table(base));
}

// The colon form adds an implicit `self`, `c` has an annotation, and `b` is given a type by hand
// below. Of the four parameters only `a` is left to gather evidence for.
TEST(CallSiteParams, CandidatesLeaveOutSelfAnnotatedAndTypedParameters) {
  auto hooks = std::make_shared<IterationHooks>();
  ResolveSetup setup;
  setup.hooks = hooks;
  Resolved r = build_only("local T = {}\n---@param c string\nfunction T:m(a, b, c) end\n", setup);
  r.ctx.symbol_mut(*r.symbol_named("b")).versions[0].resolved = ValueType::number();
  // This test installs no evidence, so nothing is typed and the repetitions end after one
  // gathering, which leaves a single recorded candidate set.
  EXPECT_FALSE(infer_param_types_from_calls(r.ctx));
  ASSERT_EQ(hooks->candidate_sets.size(), 1u);
  EXPECT_EQ(hooks->candidate_sets[0], IdSet<SymbolIndex>{*r.symbol_named("a")});
}

TEST(CallSiteParams, TypedParameterIsNoCandidateLater) {
  ParamStepRun run = run_with("local function f(a) end\n", {{"a", evidence_of({ValueType::number()})}});
  ASSERT_TRUE(run.changed);
  EXPECT_EQ(run.hooks->evidence_calls, 2);  // the second repetition typed nothing
  // The second run starts from a context where `a` has its type. With no candidate left it must
  // return before gathering, so the counter stays at 2.
  EXPECT_FALSE(infer_param_types_from_calls(run.r.ctx));
  EXPECT_EQ(run.hooks->evidence_calls, 2);
}

TEST(CallSiteParams, ParameterTypedInOneRepetitionTypesAnotherInTheNext) {
  auto hooks = std::make_shared<IterationHooks>();
  ResolveSetup setup;
  setup.hooks = hooks;
  Resolved r = build_only("local function f(a, b) end\n", setup);
  const SymbolIndex a = *r.symbol_named("a");
  const SymbolIndex b = *r.symbol_named("b");
  hooks->evidence = [&](AnalysisContext& ctx, const IdSet<SymbolIndex>&) {
    IdMap<SymbolIndex, ParamUseEvidence> out{{a, evidence_of({ValueType::number()})}};
    // The hook looks at what the previous repetition stored. The first gathering sees `a` untyped
    // and returns evidence for `a` alone; the second sees its type and adds `b`.
    if (ctx.version(a, 0).resolved) out.insert_or_assign(b, evidence_of({ValueType::string()}));
    return out;
  };
  EXPECT_TRUE(infer_param_types_from_calls(r.ctx));
  EXPECT_EQ(r.ctx.version(b, 0).resolved, ValueType::string());
  // One gathering types `a`, the next types `b`, and the third changes nothing, which ends the
  // loop.
  EXPECT_EQ(hooks->evidence_calls, 3);
  // The candidates are fixed when the step starts: `a` is still in the set after it has been
  // typed, so its evidence can be merged again.
  for (const IdSet<SymbolIndex>& set : hooks->candidate_sets) EXPECT_EQ(set, (IdSet<SymbolIndex>{a, b}));
}

TEST(CallSiteParams, RepetitionsStopAtEight) {
  auto hooks = std::make_shared<IterationHooks>();
  ResolveSetup setup;
  setup.hooks = hooks;
  Resolved r = build_only("local function f(a) end\n", setup);
  const SymbolIndex a = *r.symbol_named("a");
  // A type that differs on every repetition.
  hooks->evidence = [&](AnalysisContext&, const IdSet<SymbolIndex>&) {
    // The counter goes up with each gathering, so the literal is a new one each time and the type
    // never settles. Only the limit on repetitions can end the loop.
    const ValueType t = ValueType::number_literal(std::to_string(hooks->evidence_calls));
    return IdMap<SymbolIndex, ParamUseEvidence>{{a, evidence_of({t})}};
  };
  // Stopping at the limit still counts as a change, because the parameter did receive types on the
  // way.
  EXPECT_TRUE(infer_param_types_from_calls(r.ctx));
  EXPECT_EQ(hooks->evidence_calls, 8);
}

// ---- marks of field reads the merged type does not explain

ParamUseEvidence with_field_use(ParamUseEvidence e) {
  // The field name matches the `p.name` read in the sources below. The marks do not come from this
  // record: the tests' `marks` hook ignores its arguments and returns a fixed list.
  e.field_uses.push_back(FieldUse{"name", ExprId(0), ExprId(0), 0});
  return e;
}

// `typed` is the expected outcome, the other members are input. The defaults describe the accepted
// case, so each refused row differs from it in one point: the source, the value reaching a
// statement, or the generic demand.
struct MarksCase {
  const char* what;
  const char* source;
  bool reaches_statement = false;
  bool generic_dependent = false;
  bool typed = true;
};

TEST(CallSiteParams, MarkedParameterMustStayInItsFunction) {
  const std::vector<MarksCase> cases = {
      {"read in its own function", "local function f(p) local x = p.name end\n"},
      {"read in a nested function", "local function f(p) local g = function() return p.name end end\n",
       false, false, false},
      {"value handed on", "local function f(p) local x = p.name end\n", true, false, false},
      {"demand from an unbound type variable", "local function f(p) local x = p.name end\n", false, true, false},
  };
  for (const MarksCase& c : cases) {
    SCOPED_TRACE(c.what);
    ParamUseEvidence evidence = evidence_of({ValueType::table()});
    evidence.generic_dependent = c.generic_dependent;
    const ParamStepRun run = run_with(c.source, {{"p", with_field_use(evidence)}}, [&](IterationHooks& h) {
      // Set for every row, so that tracing back to the initial value is never the reason for a
      // refusal.
      h.traces_to_initial = true;
      h.reaches_statement = c.reaches_statement;
      // A list that is not empty says that the merged type leaves a field read unexplained. The
      // number only has to come back unchanged in `inferred_param_marks`.
      h.marks = [](const ParamUseEvidence&, const ValueType&) { return std::vector<std::uint32_t>{7}; };
    });
    const SymbolIndex p = *run.r.symbol_named("p");
    EXPECT_EQ(first_resolved(run, "p").has_value(), c.typed);
    const auto marks = run.r.ctx.resolve.inferred_param_marks.find(p);
    // Type and marks go together: an accepted parameter has both, and a refused one must leave no
    // entry behind, not even an empty list.
    if (c.typed) {
      ASSERT_NE(marks, run.r.ctx.resolve.inferred_param_marks.end());
      EXPECT_EQ(marks->second, std::vector<std::uint32_t>{7});
    } else {
      EXPECT_EQ(marks, run.r.ctx.resolve.inferred_param_marks.end());
    }
  }
}

TEST(CallSiteParams, OpenFieldsClearTheMarks) {
  auto hooks = std::make_shared<IterationHooks>();
  hooks->marks = [](const ParamUseEvidence&, const ValueType&) { return std::vector<std::uint32_t>{7}; };
  ResolveSetup setup;
  setup.hooks = hooks;
  // This is the nested read that is refused in the test above. The hook reports a mark again, so
  // only the open fields of the type can make the step accept the parameter.
  Resolved r = build_only("local function f(p) local g = function() return p.name end end\n", setup);
  AnalysisContext& ctx = r.ctx;
  const SymbolIndex p = *r.symbol_named("p");
  TableInfo open;
  open.open_fields = true;
  const TableIndex parent(ctx.tables.size());
  ctx.tables.push_back(open);
  TableInfo child;
  // The child is not open itself; the flag sits on its parent, so the step has to look through the
  // parents to find it.
  child.parents = {parent};
  const TableIndex table(ctx.tables.size());
  ctx.tables.push_back(child);
  // An entry left from earlier. The step must erase it; merely not writing new marks would leave
  // the 1 in place and fail the last check.
  ctx.resolve.inferred_param_marks.insert_or_assign(p, std::vector<std::uint32_t>{1});
  const ParamUseEvidence evidence = with_field_use(evidence_of({ValueType::table(table)}));
  hooks->evidence = [&](AnalysisContext&, const IdSet<SymbolIndex>&) {
    return IdMap<SymbolIndex, ParamUseEvidence>{{p, evidence}};
  };
  EXPECT_TRUE(infer_param_types_from_calls(ctx));
  EXPECT_EQ(ctx.version(p, 0).resolved, ValueType::table(table));
  EXPECT_FALSE(ctx.resolve.inferred_param_marks.contains(p));
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
