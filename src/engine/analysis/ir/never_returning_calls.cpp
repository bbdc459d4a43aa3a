// Never-returning calls found through the callee's possible targets.
#include "engine/analysis/ir/never_returning_calls.hpp"

#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "engine/analysis/names.hpp"

namespace orvane::engine::analysis::ir {

// Finds the scope at the call's start, asks the context's narrowing hooks for the possible targets
// there, and answers true only if each target is marked noreturn; a position without a scope gives
// false.
bool call_never_returns_at(const AnalysisContext& ctx, const syntax::SyntaxNode& call) {
  const TextSize at = call.text_range().value_or(syntax::TextRange{0, 0}).start;
  const std::optional<ScopeIndex> scope = position_in_scope_range(ctx, at, RangeTie::Later);
  if (!scope) return false;
  const std::vector<FunctionIndex> targets = narrowing_hooks(ctx).guard_call_targets(ctx, call, *scope);
  // Without this check an empty list would pass the loop and count as never returning.
  if (targets.empty()) return false;
  for (const FunctionIndex target : targets)
    if (!ctx.function(target).noreturn) return false;
  return true;
}

}  // namespace orvane::engine::analysis::ir
