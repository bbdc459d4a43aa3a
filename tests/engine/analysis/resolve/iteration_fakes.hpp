// Test helper for the whole-file steps of an iteration: call resolution's answers from
// callbacks the test sets (the defaults elsewhere), with counts; and the test whether
// the expression resolver and the version operations are built, for tests that need them.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/analysis/resolve/resolve_hooks.hpp"

namespace orvane::engine::analysis::testing {

class IterationHooks : public resolve::ResolveHooks {
 public:
  std::function<std::optional<core::ValueType>(AnalysisContext&, ExprId, Expr::Call&)> call;
  bool call_effects_change = false;
  std::function<IdMap<SymbolIndex, ParamUseEvidence>(AnalysisContext&, const IdSet<SymbolIndex>&)> evidence;
  std::function<std::vector<std::uint32_t>(const ParamUseEvidence&, const core::ValueType&)> marks;
  std::function<std::vector<core::ValueType>(const ParamUseEvidence&, const core::ValueType&)> literals;
  // Views are looked through to a candidate's reference, as call resolution does.
  bool follow_candidate_refs = false;
  bool traces_to_initial = false;
  bool reaches_statement = false;
  std::function<core::ValueType(const core::ValueType&, const BindingMap&)> substitute;

  mutable int call_effects_calls = 0;
  mutable int evidence_calls = 0;
  mutable std::vector<IdSet<SymbolIndex>> candidate_sets;
  mutable std::vector<std::uint64_t> deferred_ids;

  std::optional<core::ValueType> resolve_call(AnalysisContext& ctx, ExprId id, Expr::Call& c) const override {
    return call ? call(ctx, id, c) : std::nullopt;
  }
  bool resolve_deferred_call_effects(AnalysisContext&) const override {
    ++call_effects_calls;
    return call_effects_change;
  }
  IdMap<SymbolIndex, ParamUseEvidence> infer_backward_param_types(
      AnalysisContext& ctx, const IdSet<SymbolIndex>& candidates) const override {
    ++evidence_calls;
    candidate_sets.push_back(candidates);
    return evidence ? evidence(ctx, candidates) : IdMap<SymbolIndex, ParamUseEvidence>{};
  }
  std::vector<std::uint32_t> param_use_marks(const AnalysisContext&, const ParamUseEvidence& e,
                                             const core::ValueType& merged) const override {
    return marks ? marks(e, merged) : std::vector<std::uint32_t>{};
  }
  std::vector<core::ValueType> fitting_compared_literals(const AnalysisContext&, const ParamUseEvidence& e,
                                                         const core::ValueType& merged) const override {
    return literals ? literals(e, merged) : std::vector<core::ValueType>{};
  }
  bool version_traces_to_initial(const AnalysisContext&, SymbolIndex, std::uint64_t) const override {
    return traces_to_initial;
  }
  std::optional<VersionKey> candidate_param_ref(const AnalysisContext& ctx, ExprId expr,
                                                const IdSet<SymbolIndex>& candidates) const override;
  bool value_reaches_statement(const syntax::SyntaxTree&, std::uint32_t) const override { return reaches_statement; }
  core::ValueType substitute_type_vars(AnalysisContext&, const core::ValueType& type,
                                       const BindingMap& bindings) const override {
    return substitute ? substitute(type, bindings) : type;
  }
  void deferred_global_symbol_type(AnalysisContext&, std::uint64_t id) const override { deferred_ids.push_back(id); }
};

// The set-up and the inner phase over a built context: its versions take the types of
// their sources, as the whole-file steps of an iteration find them.
void settle_versions(AnalysisContext& ctx);

}  // namespace orvane::engine::analysis::testing
