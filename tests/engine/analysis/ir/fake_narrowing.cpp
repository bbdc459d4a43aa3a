// Test helper standing in for narrowing.
#include "fake_narrowing.hpp"

#include "engine/analysis/names.hpp"

namespace orvane::engine::analysis::testing {

namespace {

// Answers the narrowing hooks from what a test has set on the object, with no analysis beyond
// looking up a bare name. Hooks backed by a std::function call it when it is set and otherwise
// return an empty list. The and-chain facts use a one-entry cache: a lookup hits only after a
// store for the same condition node, and `computed` counts the computations in between.
std::optional<ir::ConditionFact> name_fact(const AnalysisContext& ctx, const syntax::AstExpr& operand,
                                           ScopeIndex scope) {
  // A Var operand passes only if its node is a plain NameRef; other forms give no fact.
  if (operand.kind() != syntax::AstExpr::Kind::Var || operand.node().kind() != syntax::SyntaxKind::NameRef)
    return std::nullopt;
  const std::optional<std::string> name = operand.node().name_text();
  if (!name) return std::nullopt;
  // The lookup starts from the operand's scope; a name with no symbol there yields no fact.
  const std::optional<SymbolIndex> symbol = lookup_name(ctx, SymbolNameRef::name(*name), scope);
  if (!symbol) return std::nullopt;
  return ir::ConditionFact{*symbol, ir::CondFactKind::Truthy, std::nullopt};
}

}  // namespace

std::optional<ir::ConditionFact> FakeNarrowing::true_side_fact(AnalysisContext& ctx, const syntax::AstExpr& operand,
                                                               ScopeIndex scope) const {
  return name_facts ? name_fact(ctx, operand, scope) : std::nullopt;
}

std::optional<ir::ConditionFact> FakeNarrowing::false_side_fact(AnalysisContext& ctx, const syntax::AstExpr& operand,
                                                                ScopeIndex scope) const {
  // The kind stays Truthy on this side too; the hook that was called tells the side.
  return name_facts ? name_fact(ctx, operand, scope) : std::nullopt;
}

std::optional<std::vector<ir::ConditionFact>> FakeNarrowing::condition_facts_lookup(AnalysisContext&,
                                                                                    const syntax::AstExpr& condition,
                                                                                    ScopeIndex) const {
  // Matches on node index alone and ignores the scope, so indices from different trees would be
  // confused. A stored empty list still counts as a hit, unlike nullopt.
  if (cache_ && cache_->first == condition.node().index()) return cache_->second;
  return std::nullopt;
}

std::vector<ir::ConditionFact> FakeNarrowing::compute_condition_facts(AnalysisContext& ctx,
                                                                      const syntax::AstExpr& condition,
                                                                      ScopeIndex) const {
  // Counts the call even when `and_facts` is unset.
  ++computed;
  return and_facts ? and_facts(ctx, condition) : std::vector<ir::ConditionFact>{};
}

void FakeNarrowing::condition_facts_store(AnalysisContext&, const syntax::AstExpr& condition, ScopeIndex,
                                          const std::vector<ir::ConditionFact>& facts) const {
  // Replaces the previous entry, so storing facts for a second condition makes the first one miss
  // again.
  cache_ = std::pair{condition.node().index(), facts};
}

std::vector<ir::PathFact> FakeNarrowing::truthy_path_facts(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                                           ScopeIndex) const {
  // Calling an empty std::function would throw, hence the test.
  return and_path_facts ? and_path_facts(ctx, condition) : std::vector<ir::PathFact>{};
}

core::FlavorSet FakeNarrowing::and_chain_flavor_set(AnalysisContext&, const syntax::AstExpr&, ScopeIndex) const {
  // The same set is returned whatever the condition.
  return flavors;
}

std::vector<ir::NegatedFact> FakeNarrowing::while_exit_facts(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                                             ScopeIndex) const {
  return exit_facts ? exit_facts(ctx, condition) : std::vector<ir::NegatedFact>{};
}

}  // namespace orvane::engine::analysis::testing
