// Scope flavor facts: from a position on, within a scope, only some game flavors hold.
#include "engine/analysis/flavor_facts.hpp"

#include <algorithm>
#include <optional>
#include <vector>

namespace orvane::engine::analysis {

void record_flavor_fact(IdMap<ScopeIndex, std::vector<FlavorGuard>>& facts, ScopeIndex scope, TextSize position,
                        core::FlavorSet flavors) {
  std::vector<FlavorGuard>& list = facts[scope];
  auto it = std::lower_bound(list.begin(), list.end(), position,
                             [](const FlavorGuard& g, TextSize p) { return g.offset < p; });
  if (it != list.end() && it->offset == position) {
    it->flavors = flavors;
    return;
  }
  list.insert(it, FlavorGuard{position, flavors});
}

std::optional<core::FlavorSet> flavor_set_at(const IdMap<ScopeIndex, std::vector<FlavorGuard>>& facts,
                                             const AnalysisData& data, ScopeIndex scope, TextSize position) {
  if (facts.empty()) return std::nullopt;
  // Bounded by the scope count, so a parent cycle in broken input cannot hang the walk.
  for (std::size_t steps = 0; steps <= data.scopes.size(); ++steps) {
    if (auto it = facts.find(scope); it != facts.end()) {
      for (auto g = it->second.rbegin(); g != it->second.rend(); ++g) {
        if (g->offset <= position) return g->flavors;
      }
    }
    // A store scope is probed, never walked out of.
    if (scope.value() >= data.scopes.size()) return std::nullopt;
    const std::optional<ScopeIndex> parent = data.scopes[scope.value()].parent;
    if (!parent) return std::nullopt;
    scope = *parent;
  }
  return std::nullopt;
}

core::FlavorSet flavors_in_force(const AnalysisData& data, ScopeIndex scope, TextSize position) {
  if (std::optional<core::FlavorSet> found = flavor_set_at(data.scope_flavor_guards, data, scope, position))
    return *found;
  if (!data.file_flavors.empty()) return data.file_flavors;
  if (!data.configured_flavors.empty()) return data.configured_flavors;
  // Forever is a flavor a file opts into; it is never assumed.
  return core::FlavorSet::retail() | core::FlavorSet::classic() | core::FlavorSet::classic_era();
}

}  // namespace orvane::engine::analysis
