// Test helper standing in for narrowing: the left operand of `and`/`or` states facts
// about its names, and tests add symbol facts, path facts and flavors of their own.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/analysis/ir/narrowing_hooks.hpp"

namespace orvane::engine::analysis::testing {

class FakeNarrowing : public ir::NarrowingHooks {
 public:
  // A plain name tested alone is truthy on the true side, falsy-tested (truthy when the
  // test fails) on the false side.
  bool name_facts = true;
  std::function<std::vector<ir::ConditionFact>(const AnalysisContext&, const syntax::AstExpr&)> and_facts;
  std::function<std::vector<ir::PathFact>(const AnalysisContext&, const syntax::AstExpr&)> and_path_facts;
  core::FlavorSet flavors;
  std::function<std::vector<ir::NegatedFact>(const AnalysisContext&, const syntax::AstExpr&)> exit_facts;
  // How often the and-chain facts were computed (the rest came from the cache).
  mutable int computed = 0;

  std::optional<ir::ConditionFact> true_side_fact(AnalysisContext& ctx, const syntax::AstExpr& operand,
                                                  ScopeIndex scope) const override;
  std::optional<ir::ConditionFact> false_side_fact(AnalysisContext& ctx, const syntax::AstExpr& operand,
                                                   ScopeIndex scope) const override;
  std::optional<std::vector<ir::ConditionFact>> condition_facts_lookup(AnalysisContext& ctx,
                                                                       const syntax::AstExpr& condition,
                                                                       ScopeIndex scope) const override;
  std::vector<ir::ConditionFact> compute_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                                         ScopeIndex scope) const override;
  void condition_facts_store(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope,
                             const std::vector<ir::ConditionFact>& facts) const override;
  std::vector<ir::PathFact> truthy_path_facts(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                              ScopeIndex scope) const override;
  core::FlavorSet and_chain_flavor_set(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                       ScopeIndex scope) const override;
  std::vector<ir::NegatedFact> while_exit_facts(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                                ScopeIndex scope) const override;

 private:
  mutable std::optional<std::pair<std::uint32_t, std::vector<ir::ConditionFact>>> cache_;
};

}  // namespace orvane::engine::analysis::testing
