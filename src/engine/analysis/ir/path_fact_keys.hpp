// The path keys a field write makes stale: the facts of longer paths below the
// written field, as seen from a scope, and the dependent paths listed for aliases.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/model/scope_facts.hpp"

namespace orvane::engine::analysis::ir {

// Every path key (symbol, names...) with more names than `fields` and `fields` as
// its prefix, from the path-value, non-nil and truthy facts of the scope and each
// enclosing scope; without repeats, sorted by names so the result never depends on
// hash order.
std::vector<model::FactTarget> longer_path_fact_keys(const AnalysisData& data, SymbolIndex symbol,
                                                     std::span<const std::string> fields, ScopeIndex scope);

// Removes the items of one dependent-path list (paths below `base`, root name excluded)
// that an assignment to `base.assigned...` invalidates: the assigned path, its prefixes
// and the paths below it; every item of `base` when `assigned` is empty.
void drop_path_dependents(std::vector<model::FactTarget>& list, SymbolIndex base,
                          std::span<const std::string> assigned);

}  // namespace orvane::engine::analysis::ir
