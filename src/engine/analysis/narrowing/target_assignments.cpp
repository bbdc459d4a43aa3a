// Assignments to field paths: the value a path holds in a scope, the change stamps of
// enclosing scopes, the reset of a variable's paths when the variable is reassigned, and
// the keys an if-chain assigned with the facts its scope holds about them.
#include <algorithm>

#include "engine/analysis/narrowing/fact_store.hpp"
#include "engine/analysis/narrowing/scope_chain.hpp"
#include "engine/analysis/versions.hpp"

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

namespace {

// The first of the scopes an if-chain opened: those opened inside the assignment window
// (scopes are numbered in opening order and their marks grow with the numbers), and right
// before them the chain's branch scopes, which its statement opened before the window
// starts: the run of children of `scope` just below the window. A block of an earlier
// statement in that run only adds keys it assigned itself, whose entries in `scope` the
// steps after this chain do not change.
std::size_t first_chain_scope(const AnalysisData& data, ScopeIndex scope) {
  // The chain said where its scopes start: no walk over earlier siblings.
  if (data.hidden_versions.first_scope) return std::min<std::size_t>(*data.hidden_versions.first_scope, data.scopes.size());
  std::size_t first = data.scopes.size();
  while (first > 0 && data.scope(ScopeIndex(first - 1)).version_mark >= data.hidden_versions.start) --first;
  while (first > 0 && first - 1 > scope.value() && data.scope(ScopeIndex(first - 1)).parent == scope) --first;
  return first;
}

// The function bodies opened by the chain; what runs there does not run at the chain.
IdSet<ScopeIndex> window_function_bodies(const AnalysisData& data, std::size_t first) {
  IdSet<ScopeIndex> bodies;
  for (std::size_t f = data.functions.size(); f-- > 0;) {
    const ScopeIndex body = data.functions[f].scope;
    if (body.value() < first) break;
    bodies.insert(body);
  }
  return bodies;
}

// Whether code of `inner` runs as part of `scope`'s statements: `scope` is met walking
// outwards before any function body.
bool runs_in(const AnalysisData& data, ScopeIndex inner, ScopeIndex scope, const IdSet<ScopeIndex>& bodies) {
  std::optional<ScopeIndex> current = inner;
  for (std::size_t steps = 0; current && steps <= data.scopes.size(); ++steps) {
    if (*current == scope) return true;
    if (bodies.contains(*current)) return false;
    const Scope* s = data.scopes.find(current->value());
    current = s ? s->parent : std::nullopt;
  }
  return false;
}

}  // namespace

model::TargetSet collect_assignment_targets(const AnalysisContext& data, ScopeIndex scope) {
  model::TargetSet targets;
  if (!data.hidden_versions.active) return targets;
  const std::size_t first = first_chain_scope(data, scope);
  if (first == data.scopes.size()) return targets;
  const IdSet<ScopeIndex> bodies = window_function_bodies(data, first);
  // A name declared inside the chain is gone after it.
  auto outside = [&](SymbolIndex symbol) { return symbol.is_global() || data.symbol(symbol).scope.value() < first; };
  auto in_window = [&](std::uint32_t order) {
    return data.hidden_versions.start <= order && order < data.hidden_versions.end;
  };
  for (std::size_t id = first; id < data.scopes.size(); ++id) {
    const ScopeIndex inner(id);
    if (inner == scope || !runs_in(data, inner, scope, bodies)) continue;
    data.ir_state.scope_versions.for_each(inner, [&](const model::VersionKey& entry) {
      const auto& [symbol, version] = entry;
      if (outside(symbol) && in_window(data.version(symbol, version).order) &&
          !version_is_refinement(data, symbol, version))
        targets.insert(FactTarget::symbol(symbol));
    });
    if (auto values = data.facts.class_facts.find(inner); values != data.facts.class_facts.end())
      for (const auto& [target, value] : values->second)
        if (target.as_path() && outside(target.root())) targets.insert(target);
  }
  return targets;
}

FactEntryMap assignment_target_entries(const AnalysisData& data, ScopeIndex scope, const model::TargetSet& targets) {
  FactEntryMap entries;
  const model::ScopeFacts& f = data.facts;
  auto flag = [&](const model::PerScope<model::FlagFacts>& map, ScopeFactKind kind, const FactTarget& target) {
    if (auto it = map.find(scope); it != map.end() && it->second.contains(target))
      entries.emplace(model::FactKey{kind, target}, std::nullopt);
  };
  auto typed = [&](const model::PerScope<model::TypedFacts>& map, ScopeFactKind kind,
                   const FactTarget& target) {
    if (auto it = map.find(scope); it != map.end())
      if (auto entry = it->second.find(target); entry != it->second.end())
        entries.emplace(model::FactKey{kind, target}, entry->second);
  };
  for (const FactTarget& target : targets) {
    flag(f.non_nil, ScopeFactKind::NonNil, target);
    flag(f.truthy, ScopeFactKind::Truthy, target);
    typed(f.narrowed_types, ScopeFactKind::NarrowedType, target);
    typed(f.excluded_types, ScopeFactKind::ExcludedType, target);
    const model::SymbolTarget* symbol = target.as_symbol();
    if (!symbol) continue;
    if (auto it = f.falsy.find(scope); it != f.falsy.end() && it->second.contains(symbol->symbol))
      entries.emplace(model::FactKey{ScopeFactKind::Falsy, target}, std::nullopt);
    if (auto it = f.type_facts.find(scope); it != f.type_facts.end())
      if (auto entry = it->second.find(symbol->symbol); entry != it->second.end())
        entries.emplace(model::FactKey{ScopeFactKind::TypeFact, target}, entry->second);
  }
  return entries;
}

// The steps after the chain that record facts in its scope run once the chain's statement
// has had its fact starts; an entry about an assigned key that they added or retyped holds
// only from the chain's end.
void record_assignment_facts(AnalysisContext& ctx, ScopeIndex scope, const model::TargetSet& targets,
                             const FactEntryMap& before, TextSize offset) {
  if (targets.empty()) return;
  for (const auto& [key, type] : assignment_target_entries(ctx, scope, targets))
    if (fact_entry_changed(key, type, before)) ctx.facts.fact_starts[scope].insert_or_assign(key, offset);
}

}  // namespace orvane::engine::analysis::narrowing
