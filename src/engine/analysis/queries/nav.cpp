// The scopes are followed outwards through their parents; a function is found by its body
// scope, the later function winning when two share one.
#include "engine/analysis/queries/nav.hpp"

#include "engine/analysis/scope_locator.hpp"

namespace orvane::engine::analysis::queries {

std::optional<FunctionIndex> enclosing_function_at(const FileAnalysis& analysis, TextSize offset) {
  std::optional<ScopeIndex> scope = innermost_scope_at(analysis, offset);
  // Bounded by the scope count: a malformed parent chain never loops.
  for (std::size_t steps = 0; scope && steps <= analysis.scopes.size(); ++steps) {
    if (scope->is_global()) return std::nullopt;
    for (std::size_t i = analysis.functions.size(); i-- > 0;) {
      if (analysis.functions[i].scope == *scope) return FunctionIndex(i);
    }
    if (scope->value() >= analysis.scopes.size()) return std::nullopt;
    scope = analysis.scopes[scope->value()].parent;
  }
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::queries
