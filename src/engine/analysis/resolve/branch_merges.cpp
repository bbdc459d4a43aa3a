// Branch merges and overload returns.
#include "engine/analysis/resolve/branch_merges.hpp"

#include <algorithm>
#include <utility>

#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/return_positions.hpp"
#include "engine/analysis/resolve/rules.hpp"
#include "engine/analysis/resolve/type_tests.hpp"
#include "engine/analysis/union_shaping.hpp"

namespace orvane::engine::analysis::resolve {

using core::TypeKind;
using core::ValueType;

namespace {

// A member that has no type because its branch cannot reach the join with a value:
// a view or an exclusion whose inner expression is typed.
bool member_cannot_reach(AnalysisContext& ctx, ExprId member) {
  // Stays empty for other kinds of expression, so an untyped call or symbol counts as unresolved
  // and not as unreachable.
  std::optional<ExprId> inner;
  const Expr& e = ctx.expr(member);
  if (const auto* v = e.as<Expr::NonNilView>()) {
    inner = v->inner;
  } else if (const auto* t = e.as<Expr::TruthyView>()) {
    inner = t->inner;
  } else if (const auto* x = e.as<Expr::NarrowExcludeType>()) {
    inner = x->inner;
  }
  // An untyped inner expression gives false: the view then lacks a type because its input is
  // unknown, not because nothing passes it.
  return inner && resolve_expr(ctx, *inner).has_value();
}

template <class Kind>
bool has_selector(std::span<const NarrowSelector> selectors) {
  return std::any_of(selectors.begin(), selectors.end(),
                     [](const NarrowSelector& s) { return std::holds_alternative<Kind>(s.kind); });
}

BindingMap binding_map_of(const std::vector<GenericBinding>& bindings) {
  BindingMap map;
  // A name bound twice keeps its last type.
  for (const GenericBinding& b : bindings) map.insert_or_assign(b.name, b.type);
  return map;
}

}  // namespace

std::optional<ValueType> join_merge_members(const AnalysisData& data, MergeMembers members, bool strict,
                                            bool final_propagation_active) {
  std::vector<ValueType>& kept = members.kept;
  // An Any member gives Any here even for a strict merge. Unresolved members alone give Any, or no
  // type when strict. A merge whose members were all unreachable, or that has none, gives no type.
  // This is the one case in which strict counts.
  if (kept.empty()) {
    if (members.saw_any || (members.saw_unresolved && !strict)) return ValueType::any();
    return std::nullopt;
  }
  // Before final propagation an Any beside typed members is simply dropped: string with Any gives
  // string, and nil with Any gives nil. During final propagation the second pair gives Any, since
  // nil alone would hide the unknown branch.
  if (members.saw_unresolved || (members.saw_any && final_propagation_active)) {
    if (std::all_of(kept.begin(), kept.end(), [](const ValueType& t) { return t.is(TypeKind::Nil); })) {
      return ValueType::any();
    }
    // Works on the kept list in place, so it has to run before the list is moved into the union.
    if (members.saw_unresolved) replace_empty_function_types(data, kept);
  }
  return dedup_union_tables(data, ValueType::union_of(std::move(kept)));
}

std::optional<ValueType> resolve_branch_merge(AnalysisContext& ctx, ExprId id, const Expr::BranchMerge& expr) {
  MergeMembers members;
  members.kept.reserve(expr.sources.size());
  for (const ExprId member : expr.sources) {
    std::optional<ValueType> type = resolve_expr(ctx, member);
    if (!type) {
      // An unreachable member leaves no trace: number merged with such a view is plain number, as
      // if the branch were not there.
      if (!member_cannot_reach(ctx, member)) members.saw_unresolved = true;
    } else if (type->is(TypeKind::Any)) {
      members.saw_any = true;
    } else {
      members.kept.push_back(std::move(*type));
    }
  }
  const bool strict = ctx.merge_exprs.contains(id);
  return join_merge_members(ctx, std::move(members), strict, ctx.resolve_state.final_propagation_active);
}

// Keeps the return-only overloads that pass the selectors, then either merges them into one type
// or lists their distinct types at the position. The outcome stays Fallback when no overload is
// left.
OverloadCandidates overload_return_candidates(const AnalysisData& data, FunctionIndex function,
                                              std::span<const NarrowSelector> selectors, std::uint64_t position,
                                              bool return_choice) {
  using Outcome = OverloadCandidates::Outcome;
  OverloadCandidates out;
  std::vector<const core::ResolvedOverload*> kept;
  for (const core::ResolvedOverload& overload : data.function(function).overloads) {
    if (!overload.is_return_only) continue;
    // Each selector tests its own argument, not the wanted position, so a check on one result can
    // rule out an overload while another result is being typed. Without selectors every
    // return-only overload holds.
    const bool holds = std::all_of(selectors.begin(), selectors.end(), [&](const NarrowSelector& s) {
      return type_may_pass_check(data, overload.return_type_at(s.argument), s.kind);
    });
    if (holds) kept.push_back(&overload);
  }
  if (kept.empty()) return out;

  // A single kept overload needs no merging. When the merge gives nothing, the code goes on to the
  // list of types below.
  if (return_choice && kept.size() > 1) {
    if (std::optional<ValueType> merged = merged_return_slot_type(kept, position)) {
      // A merged Any ends as NoType, which keeps the caller from trying the fallback expression.
      if (merged->is(TypeKind::Any)) {
        out.outcome = Outcome::NoType;
        return out;
      }
      out.outcome = Outcome::Candidates;
      out.types.push_back(std::move(*merged));
      return out;
    }
  }
  bool skipped_any = false;
  for (const core::ResolvedOverload* overload : kept) {
    ValueType type = overload->return_type_at(position);
    // Any is skipped only for return-choice functions: Any and string leave string, while Any
    // alone leaves nothing and ends as NoType. For other functions Any stays a candidate.
    if (return_choice && type.is(TypeKind::Any)) {
      skipped_any = true;
      continue;
    }
    // Equal types are kept once, in overload order: number, string, number gives number, string.
    if (std::find(out.types.begin(), out.types.end(), type) == out.types.end()) out.types.push_back(std::move(type));
  }
  if (!out.types.empty()) {
    out.outcome = Outcome::Candidates;
  } else if (skipped_any) {
    out.outcome = Outcome::NoType;
  }
  return out;
}

std::optional<BindingMap> overload_return_bindings(const AnalysisData& data, ExprId callee, ExprId fallback) {
  const auto& by_callee = data.calls.callee_bindings;
  if (!by_callee.empty()) {
    // An empty recorded list is treated like a missing one, so the search moves on to the fallback
    // symbol.
    if (auto it = by_callee.find(callee); it != by_callee.end() && !it->second.empty()) {
      return binding_map_of(it->second);
    }
  }
  const auto* ref = data.expr(fallback).as<Expr::SymbolRef>();
  if (!ref || ref->symbol.is_global()) return std::nullopt;
  // Only calls of this same callee count: another call's bindings belong to another function.
  const std::vector<SymbolVersion>& versions = data.symbol(ref->symbol).versions;
  // Walks from the newest version back. A call of this callee that yields no binding map is passed
  // over, and an older one may still supply the bindings.
  for (auto v = versions.rbegin(); v != versions.rend(); ++v) {
    if (!v->source) continue;
    const auto* call = data.expr(*v->source).as<Expr::Call>();
    if (!call || call->callee != callee) continue;
    if (std::optional<BindingMap> bindings = call_binding_map(data, *v->source)) return bindings;
  }
  return std::nullopt;
}

ValueType instantiate_overload_candidates(AnalysisContext& ctx, FunctionIndex function,
                                          std::vector<ValueType> candidates, std::uint64_t position,
                                          const std::optional<BindingMap>& bindings) {
  // Substitution comes before the named returns are consulted, so a type variable bound to Any or
  // nil can still be filled below. Without bindings the candidates keep their type variables.
  if (bindings) {
    const ResolveHooks& hooks = hooks_of(ctx);
    for (ValueType& c : candidates) c = hooks.substitute_type_vars(ctx, c, *bindings);
  }
  const NamedReturns& named = ctx.function(function).return_projections;
  if (!named.empty()) {
    const BindingMap* names = bindings ? &*bindings : nullptr;
    for (ValueType& c : candidates) {
      // Only a candidate that is Any or nil as a whole is replaced; string or nil stays as it is.
      if (!c.is(TypeKind::Any) && !c.is(TypeKind::Nil)) continue;
      if (std::optional<ValueType> filled = named_return_type(ctx, named, position, names)) c = std::move(*filled);
    }
  }
  return ValueType::union_of(std::move(candidates));
}

ValueType narrow_overload_fallback(ValueType type, std::span<const NarrowSelector> selectors) {
  // Truthy is tested first because it removes nil as well as false, so it covers NonNil when both
  // are present. Other selector kinds leave the type unchanged.
  if (has_selector<narrow::Truthy>(selectors)) return type.truthy_part();
  if (has_selector<narrow::NonNil>(selectors)) return type.without_nil();
  return type;
}

std::optional<ValueType> resolve_overload_return(AnalysisContext& ctx, ExprId, const Expr::OverloadReturn& expr) {
  // The fields are copied out first, so nothing below reads through expr once resolve_expr has run
  // on the mutable context.
  const ExprId callee = expr.callee;
  const ExprId fallback = expr.fallback;
  const std::uint64_t position = expr.return_index;
  const std::vector<NarrowSelector> selectors = expr.selectors;
  // Lazy, so the fallback is resolved only on the paths that need it.
  auto use_fallback = [&]() -> std::optional<ValueType> {
    std::optional<ValueType> type = resolve_expr(ctx, fallback);
    if (!type) return std::nullopt;
    return narrow_overload_fallback(std::move(*type), selectors);
  };

  const std::optional<ValueType> callee_type = resolve_expr(ctx, callee);
  const std::optional<FunctionIndex> function =
      callee_type && callee_type->is(TypeKind::Function) ? callee_type->function_index() : std::nullopt;
  if (!function) return use_fallback();
  hooks_of(ctx).deferred_global_symbol_type(ctx, function->value());

  const bool return_choice = ctx.ir_state.inferred_overload_functions.contains(*function);
  OverloadCandidates candidates = overload_return_candidates(ctx, *function, selectors, position, return_choice);
  // NoType and Fallback differ: the first leaves the expression untyped, the second takes the
  // narrowed type of the fallback expression.
  switch (candidates.outcome) {
    case OverloadCandidates::Outcome::NoType: return std::nullopt;
    case OverloadCandidates::Outcome::Fallback: return use_fallback();
    case OverloadCandidates::Outcome::Candidates: break;
  }
  const std::optional<BindingMap> bindings = overload_return_bindings(ctx, callee, fallback);
  return instantiate_overload_candidates(ctx, *function, std::move(candidates.types), position, bindings);
}

}  // namespace orvane::engine::analysis::resolve
