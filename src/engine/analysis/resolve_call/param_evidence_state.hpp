// The working state one run of backward parameter inference fills: demands per
// candidate parameter and the side facts the assembly reads. Internal to the pass
// and its call-argument rule.
#pragma once

#include <optional>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve_call {

struct ParamEvidenceState {
  explicit ParamEvidenceState(const IdSet<SymbolIndex>& candidate_set) : candidates(candidate_set) {}

  const IdSet<SymbolIndex>& candidates;
  IdMap<SymbolIndex, std::vector<core::ValueType>> primary_demands;
  IdMap<SymbolIndex, std::vector<core::ValueType>> supporting_demands;
  IdMap<SymbolIndex, std::vector<core::ValueType>> argument_types;
  IdMap<SymbolIndex, std::vector<FieldUse>> field_uses;
  IdMap<SymbolIndex, std::vector<core::ValueType>> compared_literals;
  IdSet<SymbolIndex> or_operands;
  IdSet<SymbolIndex> and_operands;
  IdSet<SymbolIndex> generic_dependent;
  IdSet<SymbolIndex> condition_tested;
  IdSet<ExprId> method_callees;

  // A demand of the current expression: weaker evidence inside a short-circuit operand.
  void push_param_demand(bool to_supporting, SymbolIndex param, core::ValueType type) {
    (to_supporting ? supporting_demands : primary_demands)[param].push_back(std::move(type));
  }
  void push_supporting(SymbolIndex param, core::ValueType type) {
    supporting_demands[param].push_back(std::move(type));
  }
};

// What one call says about the candidate parameters it receives and passes on.
void collect_call_evidence(AnalysisContext& ctx, const Expr::Call& call, bool to_supporting,
                           ParamEvidenceState& state);

}  // namespace orvane::engine::analysis::resolve_call
