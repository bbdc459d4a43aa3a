// The game flavors at a byte offset.
#include "engine/analysis/flavor_at_position.hpp"

#include "engine/analysis/names.hpp"
#include "engine/analysis/scope_locator.hpp"

namespace orvane::engine::analysis {

using core::FlavorSet;

namespace {

// Retail, classic and classic era: a file that says nothing runs on these.
constexpr FlavorSet DEFAULT_FLAVORS{7};

// The latest flavor fact at or before the offset, from the innermost scope outwards.
std::optional<FlavorSet> flavor_fact_at(const AnalysisData& data, ScopeIndex scope, TextSize offset) {
  if (data.scope_flavor_guards.empty()) return std::nullopt;
  std::optional<ScopeIndex> current = scope;
  // Each scope at most once, even if a parent link were to loop.
  for (std::size_t steps = 0; current && steps <= data.scopes.size(); ++steps) {
    if (auto it = data.scope_flavor_guards.find(*current); it != data.scope_flavor_guards.end()) {
      const std::vector<FlavorGuard>& guards = it->second;
      for (auto g = guards.rbegin(); g != guards.rend(); ++g) {
        if (g->offset <= offset) return g->flavors;
      }
    }
    current = data.scope(*current).parent;
  }
  return std::nullopt;
}

}  // namespace

FlavorSet flavors_at(const AnalysisData& data, TextSize offset) {
  std::optional<FlavorSet> flavors;
  if (const std::optional<ScopeIndex> scope = innermost_scope_at(data, offset)) {
    flavors = flavor_fact_at(data, *scope, offset);
  }
  if (!flavors) {
    if (!data.file_flavors.empty()) {
      flavors = data.file_flavors;
    } else if (!data.configured_flavors.empty()) {
      flavors = data.configured_flavors;
    } else {
      flavors = DEFAULT_FLAVORS;
    }
  }
  for (const FlavorRange& range : data.flavor_guarded_ranges) {
    if (range.start <= offset && offset < range.end) *flavors &= range.flavors;
  }
  return *flavors;
}

}  // namespace orvane::engine::analysis
