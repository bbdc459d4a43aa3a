// The longer path keys below a written field, and the dependent paths it ends.
#include "engine/analysis/ir/path_fact_keys.hpp"

#include <algorithm>

#include "platform/invariant.hpp"

namespace orvane::engine::analysis::ir {

namespace {

template <class Map>
void collect(const Map& per_scope, ScopeIndex scope, SymbolIndex symbol, std::span<const std::string> fields,
             std::vector<model::FactTarget>& out) {
  const auto it = per_scope.find(scope);
  if (it == per_scope.end()) return;
  for (const model::PathTarget* key : it->second.paths_below(symbol, fields)) out.emplace_back(*key);
}

}  // namespace

std::vector<model::FactTarget> longer_path_fact_keys(const AnalysisData& data, SymbolIndex symbol,
                                                     std::span<const std::string> fields, ScopeIndex scope) {
  std::vector<model::FactTarget> keys;
  const model::ScopeFacts& facts = data.facts;
  if (facts.class_facts.empty() && facts.non_nil.empty() && facts.truthy.empty()) return keys;
  std::optional<ScopeIndex> current = scope;
  for (std::size_t steps = 0; current && steps <= data.scopes.size(); ++steps) {
    collect(facts.class_facts, *current, symbol, fields, keys);
    collect(facts.non_nil, *current, symbol, fields, keys);
    collect(facts.truthy, *current, symbol, fields, keys);
    current = data.scope(*current).parent;
  }
  std::sort(keys.begin(), keys.end(), [](const model::FactTarget& a, const model::FactTarget& b) {
    return a.as_path()->names < b.as_path()->names;
  });
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

void drop_path_dependents(std::vector<model::FactTarget>& list, SymbolIndex base,
                          std::span<const std::string> assigned) {
  std::erase_if(list, [&](const model::FactTarget& item) {
    const model::PathTarget* path = item.as_path();
    if (!path || path->root != base) return false;
    if (path->names.empty()) platform::invariant_stop("a dependent path names no field");
    const std::size_t n = std::min(path->names.size(), assigned.size());
    return std::equal(path->names.begin(), path->names.begin() + static_cast<std::ptrdiff_t>(n), assigned.begin());
  });
}

}  // namespace orvane::engine::analysis::ir
