// Walks from a scope outwards through its parents, for the fact store's lookups.
#pragma once

#include <cstddef>
#include <optional>

#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis::narrowing {

// Calls `visit` with `scope` and then each enclosing scope until it answers true or a
// scope without parent was visited; answers whether it stopped on a true answer. The
// step bound keeps a broken parent chain from looping.
template <class Visit>
bool any_scope_outward(const AnalysisData& data, ScopeIndex scope, Visit&& visit) {
  std::optional<ScopeIndex> current = scope;
  for (std::size_t steps = 0; current && steps <= data.scopes.size(); ++steps) {
    if (visit(*current)) return true;
    const model::Scope* s = data.scopes.find(current->value());
    current = s ? s->parent : std::nullopt;
  }
  return false;
}

// Whether `ancestor` is `scope` or encloses it.
inline bool scope_encloses(const AnalysisData& data, ScopeIndex ancestor, ScopeIndex scope) {
  return any_scope_outward(data, scope, [&](ScopeIndex s) { return s == ancestor; });
}

}  // namespace orvane::engine::analysis::narrowing
