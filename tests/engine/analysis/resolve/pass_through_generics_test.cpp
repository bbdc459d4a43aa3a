// Pass-through generic parameters: an untyped parameter handed through a generic function
// becomes a type variable of its own function; the local versions met are typed again.
#include <gtest/gtest.h>

#include "engine/analysis/resolve/iteration_steps.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "iteration_fakes.hpp"
#include "resolve_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using resolve::generalize_pass_through_params;

// T sits at a single parameter position here, so one argument alone decides it. The text ends in a
// newline because each test appends its own function to it.
constexpr const char* IDENTITY =
    "---@generic T\n---@param v T\n---@return T\nlocal function identity(v) return v end\n";
// T sits at two parameter positions, so handing x to `a` does not settle T by itself. The
// untouched cases use this.
constexpr const char* PICK =
    "---@generic T\n---@param a T\n---@param b T\n---@return T\nlocal function pick(a, b) return a end\n";

// Holds the context after the step together with the hooks, so a test can read what the hooks
// recorded, and the versions the step returned, in the order it returned them.
struct GenericStepRun {
  Resolved r;
  std::shared_ptr<IterationHooks> hooks;
  std::vector<VersionKey> reset;
};

// Types every version from its source (as the inner phase would), then runs the step.
GenericStepRun run(std::string source, const std::function<void(Resolved&)>& adjust = {}) {
  auto hooks = std::make_shared<IterationHooks>();
  hooks->follow_candidate_refs = true;
  hooks->traces_to_initial = true;
  ResolveSetup setup;
  setup.hooks = hooks;
  GenericStepRun out{build_only(source, setup), hooks, {}};
  AnalysisContext& ctx = out.r.ctx;
  // Comes before any resolving, since results for ids beyond the memo's size are not kept.
  resolve::size_memo(ctx);
  // One pass in symbol order. Versions without a source, or typed already by an annotation, are
  // left as they are, so an unannotated parameter reaches the step still untyped.
  for (std::size_t s = 0; s < ctx.symbols.size(); ++s)
    for (std::size_t k = 0; k < ctx.symbols[s].versions.size(); ++k)
      if (const std::optional<ExprId> e = ctx.symbols[s].versions[k].source; e && !ctx.symbols[s].versions[k].resolved)
        ctx.symbol_mut(SymbolIndex(s)).versions[k].resolved = resolve::resolve_expr(ctx, *e);
  // Runs between typing and the step. Earlier, the loop above could act on the changes; later, the
  // step would not see them.
  if (adjust) adjust(out.r);
  out.reset = generalize_pass_through_params(ctx, ctx.functions.size());
  return out;
}

// Keeps the order of the function's list, so a test can tell an appended name from one that was
// there before.
std::vector<std::string> generics_of(const Resolved& r, std::string_view function) {
  std::vector<std::string> names;
  for (const GenericParam& g : r.ctx.function(r.function_named(function)).generics) names.push_back(g.name);
  return names;
}

// The name must exist in the test's source, as the lookup is dereferenced unchecked. Version 0 of
// a parameter is its value on entry.
std::optional<ValueType> param_type(const Resolved& r, std::string_view name) {
  return r.ctx.version(*r.symbol_named(name), 0).resolved;
}

// x goes straight into the call, with no local in between, so no version has to be typed again.
// The new variable is named T1 and belongs to wrap; it is not identity's own T.
TEST(PassThroughGenerics, ParameterHandedThroughBecomesATypeVariable) {
  const GenericStepRun out = run(std::string(IDENTITY) + "local function wrap(x) return identity(x) end\n");
  EXPECT_TRUE(out.reset.empty());
  EXPECT_EQ(param_type(out.r, "x"), ValueType::type_variable("T1"));
  EXPECT_EQ(generics_of(out.r, "wrap"), std::vector<std::string>{"T1"});
  // The hooks must also have recorded the callee's index, here that of identity, among the
  // deferred ids.
  EXPECT_NE(std::find(out.hooks->deferred_ids.begin(), out.hooks->deferred_ids.end(),
                      out.r.function_named("identity").value()),
            out.hooks->deferred_ids.end());
}

// Each case spoils one condition of the plain hand-through: the argument is no longer the
// parameter itself, T is shared by two positions, x already has a type, or the return is already
// declared.
TEST(PassThroughGenerics, ParametersThatStayUntouched) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"handed on through a local", std::string(IDENTITY) + "local function wrap(x) local y = x return identity(y) end\n"},
      {"the type variable names two positions", std::string(PICK) + "local function wrap(x, n) return pick(x, n) end\n"},
      {"an annotated parameter",
       std::string(IDENTITY) + "---@param x number\nlocal function wrap(x) return identity(x) end\n"},
      {"a declared return", std::string(IDENTITY) + "---@return number\nlocal function wrap(x) return identity(x) end\n"},
  };
  for (const auto& [what, source] : cases) {
    SCOPED_TRACE(what);
    const GenericStepRun out = run(source);
    EXPECT_TRUE(out.reset.empty());
    EXPECT_TRUE(generics_of(out.r, "wrap").empty());
  }
}

// The colon definition gives wrap an implicit self, which is handed on just like x in the first
// test and still gets no type variable.
TEST(PassThroughGenerics, SelfIsNeverGeneralized) {
  const GenericStepRun out = run(std::string(IDENTITY) + "local O = {}\nfunction O:wrap() return identity(self) end\n");
  // Looks through every function instead of naming the method. Identity is left out because its
  // annotation already gives it T.
  for (std::size_t f = 0; f < out.r.ctx.functions.size(); ++f) {
    if (f != out.r.function_named("identity").value()) {
      EXPECT_TRUE(out.r.ctx.functions[f].generics.empty());
    }
  }
}

// T1 is put on wrap after typing but before the step, so the step finds the name taken, moves on
// to T2 and appends it behind T1.
TEST(PassThroughGenerics, FreshNameSkipsTheFunctionsOwnGenerics) {
  const GenericStepRun out = run(std::string(IDENTITY) + "local function wrap(x) return identity(x) end\n", [](Resolved& r) {
    r.ctx.function_mut(r.function_named("wrap")).generics.push_back(GenericParam{"T1", std::nullopt});
  });
  EXPECT_EQ(generics_of(out.r, "wrap"), (std::vector<std::string>{"T1", "T2"}));
  EXPECT_EQ(param_type(out.r, "x"), ValueType::type_variable("T2"));
}

// T belongs to v, parameter 1 of id. In the colon form, argument 0 of `id(x)` lands on parameter
// 1, so x meets T and wrap becomes generic. In the dot form argument 0 lands on self, which has no
// T, and wrap stays plain.
TEST(PassThroughGenerics, ColonCallShiftsArgumentsByOne) {
  const std::string source =
      "---@generic T\n---@param v T\n---@return T\nlocal function id(self, v) return v end\n"
      "local function wrap(x) return id(x) end\n";
  for (const bool colon : {true, false}) {
    SCOPED_TRACE(colon ? "colon form" : "dot form");
    const GenericStepRun out = run(source, [&](Resolved& r) {
      const FunctionIndex wrap = r.function_named("wrap");
      // The source of the first return slot's version 0 is the returned expression, here the call
      // to id.
      const ExprId call = *r.ctx.version(r.ctx.function(wrap).rets.at(0), 0).source;
      // The source text is the same in both rounds; flipping this flag is the one difference
      // between them.
      r.ctx.expr_mut(call).as<Expr::Call>()->method_call = colon;
    });
    EXPECT_EQ(generics_of(out.r, "wrap").size(), colon ? 1u : 0u);
  }
}

TEST(PassThroughGenerics, LocalVersionsMetAreReset) {
  // The returned value leads back through z and y to the call, so both locals lie between the
  // parameter and the return.
  const GenericStepRun out = run(std::string(IDENTITY) + "local function wrap(x) local y = identity(x) local z = y return z end\n",
                      [](Resolved& r) {
                        // Both get a definite type first, so that a cleared version can be told
                        // from one that never had a type.
                        for (const char* name : {"y", "z"})
                          r.ctx.symbol_mut(*r.symbol_named(name)).versions[0].resolved = ValueType::number();
                        // A pending entry for wrap that has already collected number. Known types
                        // are added to on later rounds, so a leftover number would stay in the
                        // return type after wrap turned generic.
                        r.ctx.ir_state.pending_overload_returns.push_back(PendingReturnEntry{
                            {}, {}, r.function_named("wrap"), 0, 0, {ValueType::number()}});
                      });
  const SymbolIndex y = *out.r.symbol_named("y");
  const SymbolIndex z = *out.r.symbol_named("z");
  // The order runs from the return back towards the call. y is listed too, although its type
  // stays.
  EXPECT_EQ(out.reset, (std::vector<VersionKey>{{z, 0}, {y, 0}}));
  // A version defined by a call keeps its type; the others are typed again.
  EXPECT_FALSE(out.r.ctx.version(z, 0).resolved.has_value());
  // The source of y is the call to identity itself, so y is the version that keeps its type.
  EXPECT_EQ(out.r.ctx.version(y, 0).resolved, ValueType::number());
  EXPECT_TRUE(out.r.ctx.ir_state.pending_overload_returns.back().known_types.empty());
  EXPECT_EQ(generics_of(out.r, "wrap"), std::vector<std::string>{"T1"});
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
