// What the statement walk asks about conditions taken as false: the path an `if`
// tests for being unset, the facts past an `if` that was not entered, and the facts
// once a `while` condition fails.
#include <algorithm>

#include "engine/analysis/ir/never_returns.hpp"
#include "engine/analysis/narrowing/syntax_scans.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;
using syntax::SyntaxNode;

std::optional<std::vector<std::string>> unset_tested_path(const AstExpr& condition) {
  return nil_tested_field_path(condition);
}

std::vector<NegatedFact> negated_condition_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope) {
  std::vector<NameGuarantee> guaranteed;
  collect_guaranteed_names(ctx, condition, scope, false, guaranteed);
  // One fact per symbol, in first-seen order; truthy is the stronger one.
  std::vector<NegatedFact> facts;
  for (const NameGuarantee& g : guaranteed) {
    const bool truthy = g.kind == 1;
    auto it = std::find_if(facts.begin(), facts.end(), [&](const NegatedFact& f) { return f.symbol == g.symbol; });
    if (it == facts.end()) facts.push_back(NegatedFact{g.symbol, truthy});
    else it->truthy = it->truthy || truthy;
  }
  return facts;
}

std::vector<NegatedFact> facts_kept_by_block(AnalysisContext& ctx, std::vector<NegatedFact> facts,
                                             const SyntaxNode& block) {
  const NoReturnTest no_return = ir::call_never_returns_at(ctx);
  std::erase_if(facts, [&](const NegatedFact& fact) {
    const std::string* name = ctx.symbol(fact.symbol).name.text();
    return !name || !block_assigns_or_leaves(ctx, block, *name, no_return);
  });
  return facts;
}

std::vector<NegatedFact> while_exit_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope) {
  return negated_condition_facts(ctx, condition, scope);
}

}  // namespace orvane::engine::analysis::narrowing
