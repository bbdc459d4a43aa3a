// The field-path merge after an if-chain: what a path that a branch assigned holds
// after the chain (one value, a merge, or nothing known), recorded in the chain's scope.
#include <algorithm>
#include <vector>

#include "engine/analysis/ir/if_joins.hpp"
#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "engine/analysis/ir/walk_operations.hpp"

namespace orvane::engine::analysis::ir {

using model::FactTarget;

namespace {

// Works out, for each field path that some branch of an if-chain assigned, what the chain's scope
// may assume about it afterwards. The assigned keys are gathered from the branch scopes, sorted
// and stripped of duplicates, then handled one at a time. Each key collects the values the
// branches leave, plus the one from before the chain when control can skip the branches. The
// outcome is a non-nil fact, a single value or a BranchMerge; if a needed value is unknown,
// nothing is recorded for that key.
bool key_less(const FactTarget& a, const FactTarget& b) {
  if (a.root() != b.root()) return a.root() < b.root();
  const model::PathTarget* pa = a.as_path();
  const model::PathTarget* pb = b.as_path();
  if (!pa || !pb) return !pa && pb;
  return pa->names < pb->names;
}

template <class Map>
bool scope_holds(const Map& map, ScopeIndex scope, const FactTarget& key) {
  auto at = map.find(scope);
  return at != map.end() && at->second.contains(key);
}

// The keys the branches assigned, each once, in (symbol, path) order.
std::vector<FactTarget> assigned_keys(const AnalysisContext& ctx, const IfRecord& record) {
  std::vector<FactTarget> keys;
  for (ScopeIndex branch : record.branch_scopes) {
    auto values = ctx.facts.class_facts.find(branch);
    if (values == ctx.facts.class_facts.end()) continue;
    for (const auto& [key, value] : values->second) keys.push_back(key);
  }
  // Two branches that assign `t.x` yield its key twice, and std::unique only drops neighbours. The
  // sort also fixes the order in which merges are pushed, whatever order the maps iterate in.
  std::sort(keys.begin(), keys.end(), key_less);
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

bool has_path_fact(const AnalysisContext& ctx, const model::PathTarget& path, ScopeIndex scope) {
  const ScopeFacts& f = ctx.facts;
  return f.path_non_nil(ctx.scopes, path.root, path.names, scope) ||
         f.path_truthy(ctx.scopes, path.root, path.names, scope) ||
         f.path_narrowed_type(ctx.scopes, path.root, path.names, scope) ||
         f.path_alt_type(ctx.scopes, path.root, path.names, scope);
}

// Duplicates are judged by expression id, not by content; first-seen order is kept.
void add_value(std::vector<ExprId>& values, ExprId value) {
  if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
}

// The values the branches leave in the path; none when one of them makes it unknown.
std::optional<std::vector<ExprId>> branch_values(const AnalysisContext& ctx, const IfRecord& record,
                                                 const FactTarget& key) {
  const IrState& state = ctx.ir_state;
  std::vector<ExprId> values;
  for (ScopeIndex branch : record.branch_scopes) {
    // Tested before the facts, so a stamped branch makes the path unknown even if it also holds a
    // non-nil fact.
    if (scope_holds(state.path_change_stamps, branch, key)) return std::nullopt;
    // Such a branch adds no value. If all of them do this the list comes back empty, which
    // merge_key treats differently from nullopt.
    if (scope_holds(ctx.facts.non_nil, branch, key) || scope_holds(ctx.facts.truthy, branch, key)) continue;
    if (scope_holds(ctx.facts.narrowed_types, branch, key) || scope_holds(ctx.facts.excluded_types, branch, key))
      return std::nullopt;
    if (auto at = ctx.facts.class_facts.find(branch); at != ctx.facts.class_facts.end()) {
      if (auto it = at->second.find(key); it != at->second.end()) {
        add_value(values, it->second);
        continue;
      }
    }
    // A branch that left the path alone contributes its earlier value: in `if a then t.x = 1
    // elseif b then end` the second branch adds what `t.x` held before the chain.
    const std::optional<ExprId> before = visible_path_value(ctx, key, record.scope, record.change_mark);
    if (!before) return std::nullopt;
    add_value(values, *before);
  }
  return values;
}

void merge_key(AnalysisContext& ctx, const IfRecord& record, const FactTarget& key) {
  const model::PathTarget* path = key.as_path();
  if (!path) return;
  // A root declared in one of the branches is out of scope after the chain.
  if (!path->root.is_global() && std::find(record.branch_scopes.begin(), record.branch_scopes.end(),
                                           ctx.symbol(path->root).scope) != record.branch_scopes.end())
    return;
  if (has_path_fact(ctx, *path, record.scope)) return;

  std::optional<ExprId> fallthrough;
  // A path in tested_paths gets no fallthrough value, so the branches alone decide its result.
  if (record.has_fallthrough &&
      std::find(record.tested_paths.begin(), record.tested_paths.end(), key) == record.tested_paths.end()) {
    fallthrough = visible_path_value(ctx, key, record.scope, record.change_mark);
    if (!fallthrough) return;
  }
  std::optional<std::vector<ExprId>> values = branch_values(ctx, record, key);
  if (!values) return;
  if (fallthrough) add_value(*values, *fallthrough);

  const ScopeIndex scope = record.scope;
  // Reached when every branch held a non-nil or truthy fact and no fallthrough value was added, so
  // non-nilness is all that is known.
  if (values->empty()) {
    ctx.facts.non_nil[scope].insert(key);
    ctx.facts.fact_starts[scope].insert_or_assign(model::FactKey{model::ScopeFactKind::NonNil, key},
                                                   record.end_offset);
    // A stamp left here would outrank the new fact in branch_values when this scope is itself a
    // branch of an enclosing chain.
    if (auto stamps = ctx.ir_state.path_change_stamps.find(scope); stamps != ctx.ir_state.path_change_stamps.end())
      stamps->second.erase(key);
    return;
  }
  const ExprId value = values->size() == 1 ? values->front() : ctx.push_expr(Expr::BranchMerge{std::move(*values)});
  narrowing_hooks(ctx).record_target_assignment(ctx, key, scope, value);
}

}  // namespace

void merge_if_field_paths(AnalysisContext& ctx, const IfRecord& record) {
  for (const FactTarget& key : assigned_keys(ctx, record)) merge_key(ctx, record, key);
}

}  // namespace orvane::engine::analysis::ir
