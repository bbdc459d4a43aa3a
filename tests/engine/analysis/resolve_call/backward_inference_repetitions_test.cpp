// Backward inference as type resolution repeats it: each run sees the parameter types
// the runs before it wrote, at most eight runs per iteration, and the marks of reads
// the inferred class does not explain.
#include <gtest/gtest.h>

#include <string>

#include "engine/analysis/resolve/iteration_steps.hpp"
#include "param_evidence_support.hpp"

namespace orvane::engine::analysis::testing {
namespace {

// The hook rows of backward inference routed to call resolution, runs counted.
class BackwardHooks : public resolve::ResolveHooks {
 public:
  mutable int runs = 0;
  IdMap<SymbolIndex, ParamUseEvidence> infer_backward_param_types(
      AnalysisContext& ctx, const IdSet<SymbolIndex>& candidates) const override {
    ++runs;
    return resolve_call::infer_backward_param_types(ctx, candidates);
  }
  std::vector<std::uint32_t> param_use_marks(const AnalysisContext& ctx, const ParamUseEvidence& evidence,
                                             const core::ValueType& merged) const override {
    return resolve_call::param_use_marks(ctx, evidence, merged);
  }
  std::vector<core::ValueType> fitting_compared_literals(const AnalysisContext& ctx, const ParamUseEvidence& evidence,
                                                         const core::ValueType& merged) const override {
    return resolve_call::fitting_compared_literals(ctx, evidence, merged);
  }
  bool version_traces_to_initial(const AnalysisContext& ctx, SymbolIndex symbol,
                                 std::uint64_t version) const override {
    return resolve_call::version_traces_to_initial(ctx, symbol, version);
  }
};

// Resolved without backward inference, then one round of it with the hooks above.
Resolved run_round(const std::string& source, std::shared_ptr<BackwardHooks>& hooks) {
  Resolved r = resolve_source(source);
  hooks = std::make_shared<BackwardHooks>();
  r.ctx.resolve_state.hooks = hooks;
  resolve::infer_param_types_from_calls(r.ctx);
  return r;
}

std::string first_type(const Resolved& r, std::string_view name) {
  const std::optional<core::ValueType>& type = r.ctx.version(*r.symbol_named(name), 0).resolved;
  return type ? core::to_debug_string(*type) : "?";
}

TEST(BackwardInferenceRepetitions, EachRunTypesOneMoreLinkUpToEight) {
  // a1 is typed by its use; a(k) only once a(k-1) is typed, one run later.
  std::string source = "local function f1(a1) return a1 + 1 end\n";
  for (int k = 2; k <= 10; ++k)
    source += "local function f" + std::to_string(k) + "(a" + std::to_string(k) + ") return f" +
              std::to_string(k - 1) + "(a" + std::to_string(k) + ") end\n";
  std::shared_ptr<BackwardHooks> hooks;
  const Resolved r = run_round(source, hooks);
  EXPECT_EQ(hooks->runs, 8);
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(first_type(r, "a" + std::to_string(k)), "Number") << k;
  EXPECT_EQ(first_type(r, "a9"), "?");
  EXPECT_EQ(first_type(r, "a10"), "?");
}

TEST(BackwardInferenceRepetitions, StopsAfterARunThatTypedNothing) {
  std::shared_ptr<BackwardHooks> hooks;
  const Resolved r = run_round("local function f1(a1) return a1 + 1 end\nlocal function f2(a2) return f1(a2) end\n",
                               hooks);
  EXPECT_EQ(hooks->runs, 3);
  EXPECT_EQ(first_type(r, "a2"), "Number");
}

TEST(BackwardInferenceRepetitions, ReadsTheInferredClassLacksAreMarked) {
  const std::string source =
      "---@class Point\n---@field x number\nlocal Point = {}\n"
      "---@param pt Point\nlocal function g(pt) end\n"
      "local function f(p) g(p) local a = p.x local b = p.z end\n";
  std::shared_ptr<BackwardHooks> hooks;
  const Resolved r = run_round(source, hooks);
  const SymbolIndex p = *r.symbol_named("p");
  ASSERT_TRUE(r.ctx.resolve.inferred_param_marks.contains(p));
  const auto z = static_cast<std::uint32_t>(source.find("p.z") + 2);
  EXPECT_EQ(r.ctx.resolve.inferred_param_marks.at(p), std::vector<std::uint32_t>{z});
  EXPECT_NE(first_type(r, "p"), "?");
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
