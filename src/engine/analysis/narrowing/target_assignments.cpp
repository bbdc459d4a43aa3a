// Assignments to field paths: the value a path holds in a scope, the change stamps of
// enclosing scopes, and the reset of a variable's paths when the variable is reassigned.
#include <algorithm>

#include "engine/analysis/narrowing/fact_store.hpp"
#include "engine/analysis/narrowing/scope_chain.hpp"

namespace orvane::engine::analysis::narrowing {

namespace {

template <class PerScopeMap>
void erase_in_scope(PerScopeMap& map, ScopeIndex scope, const FactTarget& target) {
  if (auto it = map.find(scope); it != map.end()) it->second.erase(target);
}

// Field paths rooted at `symbol` that a scope's values and flag sets name.
void collect_paths_of(const AnalysisData& data, SymbolIndex symbol, ScopeIndex scope, std::vector<FactTarget>& out) {
  auto keep = [&](const FactTarget& target) {
    const PathTarget* path = target.as_path();
    if (path && path->root == symbol && std::find(out.begin(), out.end(), target) == out.end()) out.push_back(target);
  };
  const model::ScopeFacts& f = data.facts;
  if (auto it = f.class_facts.find(scope); it != f.class_facts.end())
    for (const auto& [target, value] : it->second) keep(target);
  for (const auto* sets : {&f.non_nil, &f.truthy})
    if (auto it = sets->find(scope); it != sets->end())
      for (const FactTarget& target : it->second) keep(target);
}

}  // namespace

void record_target_assignment(AnalysisContext& ctx, const FactTarget& target, ScopeIndex scope, ExprId value) {
  erase_in_scope(ctx.facts.non_nil, scope, target);
  erase_in_scope(ctx.facts.truthy, scope, target);
  auto& stamps = ctx.ir_state.path_change_stamps;
  erase_in_scope(stamps, scope, target);
  const std::uint64_t stamp = ctx.ir_state.path_change_counter++;
  const model::Scope* own = ctx.scopes.find(scope.value());
  if (own && own->parent) {
    any_scope_outward(ctx, *own->parent, [&](ScopeIndex s) {
      stamps[s].try_emplace(target, stamp);
      return false;
    });
  }
  ctx.facts.class_facts[scope].insert_or_assign(target, value);
}

void invalidate_field_paths(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope) {
  std::vector<FactTarget> paths;
  any_scope_outward(ctx, scope, [&](ScopeIndex s) {
    collect_paths_of(ctx, symbol, s, paths);
    return false;
  });
  if (paths.empty()) return;
  // The maps are unordered; sorted names keep the stamps the same from run to run.
  std::sort(paths.begin(), paths.end(),
            [](const FactTarget& a, const FactTarget& b) { return a.as_path()->names < b.as_path()->names; });
  const ExprId unknown = ctx.push_expr(Expr::Unknown{});
  for (const FactTarget& path : paths) record_target_assignment(ctx, path, scope, unknown);
}

void reset_symbol_facts(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope) {
  invalidate_field_paths(ctx, symbol, scope);
}

// The keys an if-chain assigned, for the facts after it: none are gathered yet.
model::TargetSet collect_assignment_targets(const AnalysisData&, ScopeIndex) { return {}; }
void record_assignment_facts(AnalysisContext&, ScopeIndex, const model::TargetSet&, TextSize) {}

}  // namespace orvane::engine::analysis::narrowing
