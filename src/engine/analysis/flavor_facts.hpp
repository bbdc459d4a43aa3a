// Scope flavor facts: from a position on, within a scope, only some game flavors hold.
#pragma once

#include <optional>
#include <vector>

#include "core/flavor.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

// Stores the set for the scope at the position, replacing an entry at the same position;
// each scope's list stays sorted by position.
void record_flavor_fact(IdMap<ScopeIndex, std::vector<FlavorGuard>>& facts, ScopeIndex scope, TextSize position,
                        core::FlavorSet flavors);
// The set of the last entry at or before the position in the innermost scope that has
// one, walking out through the parents; none when no scope answers.
std::optional<core::FlavorSet> flavor_set_at(const IdMap<ScopeIndex, std::vector<FlavorGuard>>& facts,
                                             const AnalysisData& data, ScopeIndex scope, TextSize position);
// The flavors in force at a scope and position: the scope flavor facts, else the file's
// setting, else the configured one, else every flavor but forever (no flavor regions).
core::FlavorSet flavors_in_force(const AnalysisData& data, ScopeIndex scope, TextSize position);

}  // namespace orvane::engine::analysis
