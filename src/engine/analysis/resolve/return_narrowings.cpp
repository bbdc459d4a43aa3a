// Deferred narrowings by a call's correlated returns: once the callee is typed as a
// function with return-only overloads, the call's other results get overload-return
// versions in the tested branch, and the merges after the branch read them.
#include <algorithm>

#include "engine/analysis/resolve/narrowing_queues.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/stage_steps.hpp"
#include "engine/analysis/resolve/version_operations.hpp"
#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis::resolve {

namespace {

enum class ReturnOutcome : std::uint8_t { Retry, Drop };

// Whether `from` is `scope` or lies below it.
bool scope_at_or_below(const AnalysisData& data, ScopeIndex from, ScopeIndex scope) {
  // Parents are opened before their children, so a walk is at most one step per scope.
  for (std::size_t steps = 0; steps <= data.scopes.size(); ++steps) {
    if (from == scope) return true;
    if (from.is_global()) return false;
    const std::optional<ScopeIndex> parent = data.scope(from).parent;
    if (!parent) return false;
    from = *parent;
  }
  return false;
}

// Members of the merges after the branch that read a version made inside it now
// read `version`; true when one was re-pointed.
bool repoint_branch_merges(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope, std::uint64_t version) {
  if (scope.is_global()) return false;
  const std::optional<ScopeIndex> parent = ctx.scopes.at(scope.value(), "scope").parent;
  if (!parent) return false;
  std::vector<std::pair<ExprId, ExprId>> found;  // (member, merge)
  const auto& versions = ctx.symbols.at(symbol.value(), "symbol").versions;
  for (const SymbolVersion& q : versions) {
    if (!q.source || q.scope != *parent) continue;
    const auto* merge = ctx.expr(*q.source).as<Expr::BranchMerge>();
    if (merge == nullptr) continue;
    for (const ExprId member : merge->sources) {
      const auto* ref = ctx.expr(member).as<Expr::SymbolRef>();
      if (ref == nullptr || ref->symbol != symbol || ref->version >= version) continue;
      if (scope_at_or_below(ctx, ctx.version(symbol, ref->version).scope, scope)) found.emplace_back(member, *q.source);
    }
  }
  for (const auto& [member, merge] : found) {
    ctx.expr_mut(member) = Expr::SymbolRef{symbol, version};
    forget(ctx, member);
    forget(ctx, merge);
  }
  return !found.empty();
}

// The symbol's version in force still holds this result of this call.
bool still_holds_result(const AnalysisContext& ctx, const DeferredCorrelation& entry, SymbolIndex symbol,
                        std::uint64_t position) {
  const std::optional<ExprId> held = hooks_of(ctx).symbol_version_in_force(ctx, symbol, entry.scope);
  if (!held) return false;
  const auto* call = ctx.expr(*held).as<Expr::Call>();
  return call != nullptr && call->result_index == position && call->range.start == entry.call_start &&
         call->range.end == entry.call_end;
}

ReturnOutcome apply_return_entry(AnalysisContext& ctx, const DeferredCorrelation& entry,
                                 std::vector<VersionKey>& pending_versions, bool& changed) {
  const std::optional<core::ValueType> callee = resolve_expr(ctx, entry.callee);
  if (!callee) return ReturnOutcome::Retry;
  const std::optional<FunctionIndex> function =
      callee->is(core::TypeKind::Function) ? callee->function_index() : std::nullopt;
  if (!function) return ReturnOutcome::Drop;
  const Function& f = ctx.function(*function);
  const bool has_return_only = std::any_of(f.overloads.begin(), f.overloads.end(),
                                           [](const core::ResolvedOverload& o) { return o.is_return_only; });
  // Return-only overloads of a function without declared returns come during the iterations.
  if (!has_return_only) return f.rets.empty() ? ReturnOutcome::Retry : ReturnOutcome::Drop;

  for (const auto& [position, symbol] : entry.members) {
    const bool tested = std::any_of(entry.facts.begin(), entry.facts.end(),
                                    [&, position = position](const auto& fact) { return fact.first == position; });
    if (tested || !still_holds_result(ctx, entry, symbol, position)) continue;
    std::vector<NarrowSelector> selectors;
    selectors.reserve(entry.facts.size());
    for (const auto& [tested_position, kind] : entry.facts) selectors.push_back({tested_position, kind});
    const AddedVersion added =
        add_overload_return_version(ctx, symbol, entry.scope, entry.callee, position, std::move(selectors));
    if (!added.added) continue;
    changed = rebind_scope_references(ctx, symbol, entry.scope, added.version) || changed;
    changed = repoint_branch_merges(ctx, symbol, entry.scope, added.version) || changed;
    pending_versions.emplace_back(symbol, added.version);
  }
  return ReturnOutcome::Drop;
}

}  // namespace

void apply_pending_return_narrowings(AnalysisContext& ctx, std::vector<VersionKey>& pending_versions) {
  auto& queue = ctx.narrowing_state.deferred_correlations;
  if (queue.empty()) return;
  std::vector<DeferredCorrelation> taken = take_queue(queue);
  // Entries with fewer tested results first.
  std::stable_sort(taken.begin(), taken.end(), [](const DeferredCorrelation& a, const DeferredCorrelation& b) {
    return a.facts.size() < b.facts.size();
  });
  std::vector<DeferredCorrelation> retry;
  bool changed = false;
  for (DeferredCorrelation& entry : taken) {
    if (apply_return_entry(ctx, entry, pending_versions, changed) == ReturnOutcome::Retry)
      retry.push_back(std::move(entry));
  }
  // The merges and references now read new versions: earlier results are stale.
  if (changed) clear_all(ctx);
  put_back_retries(ctx.narrowing_state.deferred_correlations, std::move(retry));
}

}  // namespace orvane::engine::analysis::resolve
