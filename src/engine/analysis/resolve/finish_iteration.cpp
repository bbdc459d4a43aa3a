// The rest of an iteration: the whole-file inference steps in their fixed order,
// then the choice between another iteration, the late phase and convergence.
#include <utility>

#include "engine/analysis/resolve/iteration_steps.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/stages.hpp"
#include "engine/analysis/resolve/version_operations.hpp"
#include "engine/analysis/resolve/work_list_sources.hpp"

namespace orvane::engine::analysis::resolve {

namespace {

// Binary, Call, NonNilView, TruthyView, ClassNarrow, OverloadReturn and BranchMerge,
// by variant number: sources whose type is worth computing again after a change.
constexpr std::uint32_t RETYPED_SOURCE_KINDS = 0x10D824;
static_assert(RETYPED_SOURCE_KINDS == ((1u << static_cast<unsigned>(ExprKind::Binary)) |
                                       (1u << static_cast<unsigned>(ExprKind::Call)) |
                                       (1u << static_cast<unsigned>(ExprKind::NonNilView)) |
                                       (1u << static_cast<unsigned>(ExprKind::TruthyView)) |
                                       (1u << static_cast<unsigned>(ExprKind::ClassNarrow)) |
                                       (1u << static_cast<unsigned>(ExprKind::OverloadReturn)) |
                                       (1u << static_cast<unsigned>(ExprKind::BranchMerge))));

// The expression a view or a type narrowing wraps.
std::optional<ExprId> narrowed_inner(const Expr& e) {
  if (const auto* v = e.as<Expr::NonNilView>()) return v->inner;
  if (const auto* v = e.as<Expr::TruthyView>()) return v->inner;
  if (const auto* v = e.as<Expr::FalsyView>()) return v->inner;
  if (const auto* v = e.as<Expr::WidenWith>()) return v->inner;
  if (const auto* v = e.as<Expr::NarrowByType>()) return v->inner;
  if (const auto* v = e.as<Expr::NarrowExcludeType>()) return v->inner;
  return std::nullopt;
}

bool source_is_retyped(const AnalysisContext& ctx, SymbolIndex symbol, ExprId source) {
  const Expr& e = ctx.expr(source);
  if ((RETYPED_SOURCE_KINDS >> static_cast<unsigned>(e.kind())) & 1u) return true;
  if (const std::optional<ExprId> inner = narrowed_inner(e)) return ctx.expr(*inner).kind() == ExprKind::SymbolRef;
  const auto* ref = e.as<Expr::SymbolRef>();
  return ref && ref->symbol == symbol;
}

// After a change: nothing of the memo holds, the work lists are built again and every
// version whose source may now type differently is queued (typed or not, repeats kept).
void refresh_after_change(AnalysisContext& ctx, WorkLists& lists) {
  clear_all(ctx);
  const IdSet<ExprId> sources = version_sources(ctx);
  lists.pending_calls = calls_without_version(ctx, sources);
  lists.pending_field_values = collect_field_value_exprs(ctx, sources);
  for (std::size_t s = 0; s < ctx.symbols.size(); ++s) {
    const SymbolIndex symbol(s);
    const std::vector<SymbolVersion>& versions = ctx.symbols[s].versions;
    for (std::size_t k = 0; k < versions.size(); ++k)
      if (versions[k].source && source_is_retyped(ctx, symbol, *versions[k].source))
        lists.pending_versions.emplace_back(symbol, k);
  }
}

}  // namespace

IterationOutcome finish_iteration(AnalysisContext& ctx, WorkLists& lists) {
  // Every step runs, whatever the earlier ones reported.
  const bool params_changed = apply_param_annotations(ctx, lists.initial_function_count);
  bool changed = hooks_of(ctx).resolve_deferred_call_effects(ctx) || params_changed;
  if (ctx.ir_state.backward_param_types) {
    const bool inferred = infer_param_types_from_calls(ctx);
    changed = changed || inferred;
  }
  const bool returns_refined = refine_pending_return_entries(ctx);
  changed = changed || returns_refined;
  const std::vector<VersionKey> new_slots = split_multi_value_calls(ctx);
  if (!new_slots.empty()) {
    lists.pending_versions.insert(lists.pending_versions.end(), new_slots.begin(), new_slots.end());
    changed = true;
  }
  const bool alternatives_changed = refine_correlated_returns(ctx);

  if (!changed && !alternatives_changed) {
    // Untyped versions left: one more iteration in the late phase, memo and lists as they are.
    if (!ctx.resolve_state.late_phase_flag && !lists.pending_versions.empty()) {
      ctx.resolve_state.late_phase_flag = true;
      return IterationOutcome::NextIteration;
    }
    // Nothing else moves: an empty answer of the pass-through generalisation is the one way
    // to convergence.
    std::vector<VersionKey> reset = generalize_pass_through_params(ctx, lists.initial_function_count);
    if (reset.empty()) return IterationOutcome::Converged;
    lists.pending_versions = std::move(reset);
  }
  refresh_after_change(ctx, lists);
  return IterationOutcome::NextIteration;
}

}  // namespace orvane::engine::analysis::resolve
