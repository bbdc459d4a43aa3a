// The flavors in force at a scope and position: the scope flavor facts, else the file's setting.
#include "engine/analysis/flavor_facts.hpp"
#include "engine/analysis/narrowing/flavor_conditions.hpp"

namespace orvane::engine::analysis::narrowing {

core::FlavorSet flavors_in_force(const AnalysisData& data, ScopeIndex scope, TextSize position) {
  if (std::optional<core::FlavorSet> found = flavor_set_at(data.scope_flavor_guards, data, scope, position))
    return *found;
  if (!data.file_flavors.empty()) return data.file_flavors;
  if (!data.configured_flavors.empty()) return data.configured_flavors;
  // Forever is a flavor a file opts into; it is never assumed.
  return core::FlavorSet::retail() | core::FlavorSet::classic() | core::FlavorSet::classic_era();
}

}  // namespace orvane::engine::analysis::narrowing
