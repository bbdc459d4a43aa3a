// The symbol join after an if-chain: every outer symbol a branch assigned gets one
// version holding a merge of what each path leaves in it.
#include "engine/analysis/ir/if_joins.hpp"

#include <algorithm>
#include <vector>

#include "engine/analysis/ir/branch_assignments.hpp"
#include "engine/analysis/ir/chain_versions.hpp"
#include "engine/analysis/ir/scope_ranges.hpp"
#include "engine/analysis/ir/walk_operations.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/scope_chain_index.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis::ir {

namespace {

// The scope and its parents, innermost first.
std::vector<ScopeIndex> chain_of(const AnalysisData& data, ScopeIndex scope) {
  std::vector<ScopeIndex> chain;
  std::optional<ScopeIndex> current = scope;
  while (current && chain.size() <= data.scopes.size()) {
    chain.push_back(*current);
    const Scope* s = data.scopes.find(current->value());
    current = s ? s->parent : std::nullopt;
  }
  return chain;
}

bool at_or_inside(const AnalysisContext& ctx, ScopeIndex inner, ScopeIndex outer) {
  return scope_at_or_inside(ctx, inner, outer);
}

const core::ValueType* type_fact(const AnalysisData& data, ScopeIndex scope, SymbolIndex symbol) {
  auto at = data.facts.type_facts.find(scope);
  if (at == data.facts.type_facts.end()) return nullptr;
  auto it = at->second.find(symbol);
  return it == at->second.end() ? nullptr : &it->second;
}

const core::ValueType* excluded_type(const AnalysisData& data, ScopeIndex scope, SymbolIndex symbol) {
  auto at = data.facts.excluded_types.find(scope);
  if (at == data.facts.excluded_types.end()) return nullptr;
  auto it = at->second.find(model::FactTarget::symbol(symbol));
  return it == at->second.end() ? nullptr : &it->second;
}

struct Joined {
  SymbolIndex symbol;
  std::uint64_t before = 0;
  std::optional<SymbolIndex> alias;
};

// Which branches (by position in the record) assigned the entry's symbol; `positions` is
// the branch scopes with their positions, in scope order.
std::vector<bool> assigned_branches(const BranchAssignmentList& list, const BranchAssignments& entry,
                                    const std::vector<std::pair<ScopeIndex, std::size_t>>& positions) {
  std::vector<bool> assigned(positions.size(), false);
  for (const auto& [scope, version] : list.versions_of(entry)) {
    auto it = std::lower_bound(positions.begin(), positions.end(), std::pair{scope, std::size_t{0}});
    if (it != positions.end() && it->first == scope) assigned[it->second] = true;
  }
  return assigned;
}

// `visible` is the symbol's visible version in the branch, read when it assigned there.
ExprId branch_value(AnalysisContext& ctx, const Joined& j, bool assigned, std::uint64_t visible, ScopeIndex branch) {
  const SymbolIndex s = j.symbol;
  if (assigned) return ctx.push_expr(Expr::SymbolRef{s, visible});
  const ExprId base = ctx.push_expr(Expr::SymbolRef{s, j.before});
  // An empty fact map answers no at every scope: its walk up the scope chain is skipped.
  if ((!ctx.facts.non_nil.empty() && ctx.facts.find_flag_fact(ctx.facts.non_nil, ctx.scopes, s, branch)) ||
      (!ctx.facts.truthy.empty() && ctx.facts.find_flag_fact(ctx.facts.truthy, ctx.scopes, s, branch))) {
    if (const core::ValueType* t = type_fact(ctx, branch, s)) return ctx.push_expr(Expr::NarrowByType{base, *t});
    return ctx.push_expr(Expr::NonNilView{base});
  }
  if (j.alias) {
    if (const core::ValueType* t = type_fact(ctx, branch, *j.alias)) return ctx.push_expr(Expr::NarrowByType{base, *t});
    if (const core::ValueType* t = excluded_type(ctx, branch, *j.alias))
      return ctx.push_expr(Expr::NarrowExcludeType{base, *t});
  }
  return base;
}

ExprId fallthrough_value(AnalysisContext& ctx, const Joined& j, const IfRecord& record) {
  ExprId e = ctx.push_expr(Expr::SymbolRef{j.symbol, j.before});
  for (ScopeIndex branch : record.branch_scopes) {
    const core::ValueType* t = type_fact(ctx, branch, j.symbol);
    if (!t && j.alias) t = type_fact(ctx, branch, *j.alias);
    if (t) e = ctx.push_expr(Expr::NarrowExcludeType{e, *t});
  }
  for (const NegatedFact& fact : record.fallthrough_facts) {
    if (fact.symbol != j.symbol) continue;
    return fact.truthy ? ctx.push_expr(Expr::TruthyView{e}) : ctx.push_expr(Expr::NonNilView{e});
  }
  return e;
}

// Where the merged symbol loses the facts of an enclosing scope.
void record_reassignment(AnalysisContext& ctx, const std::vector<ScopeIndex>& chain, SymbolIndex s,
                         const IfRecord& record) {
  if (ctx.facts.falsy.empty()) return;
  for (ScopeIndex x : chain) {
    auto falsy = ctx.facts.falsy.find(x);
    if (falsy == ctx.facts.falsy.end() || !falsy->second.contains(s)) continue;
    auto [it, inserted] = ctx.facts.reassignments[record.scope].try_emplace(s, record.end_offset);
    if (!inserted) it->second = std::min(it->second, record.end_offset);
    return;
  }
}

// Inside a loop body, reads that saw an older value of the symbol now see the merge.
// The body scopes of the functions defined in the loop body.
std::vector<ScopeIndex> function_bodies_in(const AnalysisContext& ctx, ScopeIndex body) {
  std::vector<ScopeIndex> bodies;
  for (std::size_t f = 0; f < ctx.functions.size(); ++f) {
    const ScopeIndex scope = ctx.functions[f].scope;
    if (at_or_inside(ctx, scope, body)) bodies.push_back(scope);
  }
  return bodies;
}

void repoint_loop_reads(AnalysisContext& ctx, SymbolIndex s, std::uint64_t merged, ScopeIndex body,
                        const std::vector<ScopeIndex>& function_bodies) {
  const std::vector<SymbolReference> references = ctx.symbol_references.references(s);
  for (const SymbolReference& reference : references) {
    const auto* ref = ctx.expr(reference.expr).as<Expr::SymbolRef>();
    if (!ref || ref->symbol != s || ref->version >= merged) continue;
    const SymbolVersion& read = ctx.version(s, ref->version);
    std::optional<ExprId> operand;
    if (at_or_inside(ctx, read.scope, body)) {
      if (!read.source) continue;
      const Expr& view = ctx.expr(*read.source);
      if (const auto* v = view.as<Expr::NonNilView>()) operand = v->inner;
      else if (const auto* v = view.as<Expr::TruthyView>()) operand = v->inner;
      else continue;
      const auto* inner = ctx.expr(*operand).as<Expr::SymbolRef>();
      if (!inner || inner->symbol != s || at_or_inside(ctx, ctx.version(s, inner->version).scope, body)) continue;
    }
    // Reads outside the body's own ranges cannot lie in it; only the others need the innermost scope.
    if (!narrowest_range_of_scope(ctx, body, reference.offset, RangeTie::Later)) continue;
    const std::optional<ScopeIndex> at = current_scope_locator(ctx).at(reference.offset);
    if (!at || !at_or_inside(ctx, *at, body)) continue;
    if (std::any_of(function_bodies.begin(), function_bodies.end(),
                    [&](ScopeIndex f) { return at_or_inside(ctx, *at, f); }))
      continue;
    ctx.expr_mut(reference.expr) = Expr::SymbolRef{s, merged};
    if (operand) ctx.expr_mut(*operand) = Expr::SymbolRef{s, merged};
    else ctx.name_versions.assign(reference.offset, merged);
  }
}

}  // namespace

void join_if_chain(AnalysisContext& ctx, const WalkState& walk, const IfRecord& record) {
  const BranchAssignmentList list = branch_assignments(ctx, record.branch_scopes);
  const std::vector<BranchAssignments>& assigned = list.symbols;
  if (assigned.empty()) return;
  // Only the falsy facts of the chain's scopes need the chain itself.
  const std::vector<ScopeIndex> chain = ctx.facts.falsy.empty() ? std::vector<ScopeIndex>{} : chain_of(ctx, record.scope);
  std::vector<Joined> joined;
  joined.reserve(assigned.size());
  for (const BranchAssignments& entry : assigned) {
    Joined j{entry.symbol, walk.chain_versions.newest_in_chain(ctx, entry.symbol, record.scope), std::nullopt};
    if (const SymbolVersion& before = ctx.version(j.symbol, j.before); before.source) {
      const auto* ref = ctx.expr(*before.source).as<Expr::SymbolRef>();
      if (ref && !ref->symbol.is_global() && ref->symbol != j.symbol &&
          ref->version == walk.chain_versions.newest_in_chain(ctx, ref->symbol, record.scope))
        j.alias = ref->symbol;
    }
    joined.push_back(j);
  }

  const bool loop_body = ctx.scope(record.scope).is_loop;
  const std::vector<ScopeIndex> function_bodies = loop_body ? function_bodies_in(ctx, record.scope)
                                                            : std::vector<ScopeIndex>{};
  std::vector<std::pair<ScopeIndex, std::size_t>> positions;
  positions.reserve(record.branch_scopes.size());
  for (std::size_t b = 0; b < record.branch_scopes.size(); ++b) positions.emplace_back(record.branch_scopes[b], b);
  std::sort(positions.begin(), positions.end());
  std::vector<SymbolIndex> group;
  // One buffer for every join of the thread: the merge keeps its own copy of the values.
  static thread_local std::vector<ExprId> values;
  for (std::size_t i = 0; i < assigned.size(); ++i) {
    const BranchAssignments& entry = assigned[i];
    const Joined& j = joined[i];
    const std::vector<bool> in_branch = assigned_branches(list, entry, positions);
    if (record.has_fallthrough && std::all_of(in_branch.begin(), in_branch.end(), [](bool b) { return b; }))
      group.push_back(j.symbol);
    // Read before any merge value is pushed, as the values read them one by one.
    const std::vector<std::uint64_t> visible =
        visible_versions_in_children(ctx, j.symbol, record.scope, record.branch_scopes, in_branch);
    values.clear();
    for (std::size_t b = 0; b < record.branch_scopes.size(); ++b)
      values.push_back(branch_value(ctx, j, in_branch[b], visible[b], record.branch_scopes[b]));
    if (record.has_fallthrough) values.push_back(fallthrough_value(ctx, j, record));
    const ExprId merge = ctx.push_expr(Expr::BranchMerge{values});
    const std::uint64_t merged = append_version(ctx, j.symbol, ctx.version(j.symbol, j.before).def, record.scope, merge);
    record_reassignment(ctx, chain, j.symbol, record);
    if (loop_body) repoint_loop_reads(ctx, j.symbol, merged, record.scope, function_bodies);
  }
  if (group.size() >= 2) ctx.ir_state.correlated_groups.push_back(std::move(group));
}

}  // namespace orvane::engine::analysis::ir
