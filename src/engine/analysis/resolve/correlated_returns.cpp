// Correlated return overloads: a function without declared returns that returns several
// results of one call returns values that belong together; when the callee has
// overloads, the function gets one return-only overload per overload of the callee.
// Functions waiting for their call's target or slot types are tried again next iteration.
#include <algorithm>
#include <utility>

#include "engine/analysis/resolve/iteration_steps.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/return_slots.hpp"
#include "engine/analysis/resolve/version_operations.hpp"

namespace orvane::engine::analysis::resolve {

namespace {

using core::ResolvedOverload;
using core::TypeKind;
using core::ValueType;

// Drop and Settled both take the function off the candidate list for good, while Keep leaves it
// there for the next call of refine_correlated_returns. Only Settled counts as a change.
enum class Attempt : std::uint8_t { Drop, Keep, Settled };

// The range identifies the call: two slots belong to the same call when both ends of their ranges
// match. The callee is the function whose overloads are copied.
struct SlotCall {
  TextRange range;
  FunctionIndex callee;
  // Found through the source the slot had before a step replaced it.
  bool through_first_source = false;
};

// Looks at the slot symbol's first version only, which must exist. The present source is tried
// first, and the linked one only when that leads to no call.
std::optional<SlotCall> slot_call(AnalysisContext& ctx, SymbolIndex slot) {
  const SymbolVersion& first = ctx.symbol(slot).versions.front();
  // Both ids are copied out before the lookups, which receive the context mutable, so nothing
  // reads `first` after they have run.
  const std::optional<ExprId> source = first.source;
  const std::optional<ExprId> first_source = first.link;
  if (source)
    if (const auto found = version_call_target(ctx, true, *source)) return SlotCall{found->first, found->second, false};
  if (first_source)
    if (const auto found = version_call_target(ctx, true, *first_source))
      return SlotCall{found->first, found->second, true};
  return std::nullopt;
}

// The return list of one alternative of the callee: a marked slot keeps the callee's
// nil, else takes the slot's own type without nil; none while that type is unknown.
std::optional<std::vector<ValueType>> alternative_returns(const ResolvedOverload& overload,
                                                          const std::vector<bool>& marked,
                                                          const std::vector<std::optional<ValueType>>& slot_types) {
  std::vector<ValueType> returns;
  for (std::size_t k = 0; k < marked.size(); ++k) {
    ValueType r = overload.return_type_at(k);
    // Suppose the callee has the overloads (string, number) and (nil, nil), and only the second
    // slot is marked, with the type integer or nil. The results are (string, integer) and (nil,
    // nil).
    if (!marked[k] || r.is(TypeKind::Nil)) {
      returns.push_back(std::move(r));
      continue;
    }
    // One missing type gives up the whole list, so no overload is built with a gap. The size test
    // also covers the empty list that the caller passes when no slot is marked.
    if (k >= slot_types.size() || !slot_types[k]) return std::nullopt;
    returns.push_back(slot_types[k]->without_nil());
  }
  return returns;
}

// All checks and all building come before the first overload is added, so Drop and Keep leave the
// function's overloads as they were.
Attempt try_function(AnalysisContext& ctx, FunctionIndex function) {
  {
    const std::vector<ResolvedOverload>& overloads = ctx.function(function).overloads;
    // A function that has a return-only overload already is not given a second set.
    if (std::any_of(overloads.begin(), overloads.end(), [](const ResolvedOverload& o) { return o.is_return_only; }))
      return Attempt::Drop;
  }
  ReturnSlotGroups groups = group_return_slots(ctx, function);
  // Exactly one group with two or more slots is needed; a single returned result has nothing to be
  // correlated with. Failing this is final, unlike the waits below.
  if (groups.size() != 1 || groups.begin()->second.size() < 2) return Attempt::Drop;
  std::vector<ReturnSlot> slots = std::move(groups.begin()->second);
  // The symbol index breaks ties, so the order does not depend on how the group was filled. Entry
  // k of `marked` and `slot_types` refers to slot k of this order.
  std::sort(slots.begin(), slots.end(), [](const ReturnSlot& a, const ReturnSlot& b) {
    return a.position != b.position ? a.position < b.position : a.symbol < b.symbol;
  });

  std::optional<SlotCall> call;
  std::vector<bool> marked;
  for (const ReturnSlot& slot : slots) {
    const std::optional<SlotCall> found = slot_call(ctx, slot.symbol);
    if (!found) return Attempt::Keep;
    if (call && (call->range.start != found->range.start || call->range.end != found->range.end))
      return Attempt::Keep;
    if (!call) call = found;
    marked.push_back(found->through_first_source);
  }
  // A copy, because resolve_expr below receives the context mutable while the alternatives are
  // still needed.
  const std::vector<ResolvedOverload> alternatives = ctx.function(call->callee).overloads;
  if (alternatives.empty()) return Attempt::Keep;

  std::vector<std::optional<ValueType>> slot_types;
  // Own types matter for marked slots only, but once one is marked every slot gets an entry, typed
  // or not, to keep the indexes aligned.
  if (std::find(marked.begin(), marked.end(), true) != marked.end()) {
    for (const ReturnSlot& slot : slots) {
      const std::optional<ExprId> source = ctx.symbol(slot.symbol).versions.front().source;
      slot_types.push_back(source ? resolve_expr(ctx, *source) : std::nullopt);
    }
  }
  // Overloads are gathered here first: if a later alternative must wait for a type, the function
  // is left without half a set.
  std::vector<ResolvedOverload> built;
  for (const ResolvedOverload& alternative : alternatives) {
    std::optional<std::vector<ValueType>> returns = alternative_returns(alternative, marked, slot_types);
    if (!returns) return Attempt::Keep;
    ResolvedOverload overload;
    overload.returns = std::move(*returns);
    overload.description = alternative.description;
    overload.is_return_only = true;
    overload.has_vararg_tail = alternative.has_vararg_tail;
    built.push_back(std::move(overload));
  }
  for (ResolvedOverload& overload : built) core::add_unique_overload(ctx.function_mut(function), std::move(overload));
  ctx.resolve_state.forwarded_return_functions.insert(function);
  return Attempt::Settled;
}

}  // namespace

bool refine_correlated_returns(AnalysisContext& ctx) {
  std::optional<std::vector<FunctionIndex>>& listed = ctx.resolve_state.correlated_return_candidates;
  // The list is made once. It stays set even when it runs empty, so later iterations do not scan
  // all functions again.
  if (!listed) {
    listed.emplace();
    for (std::size_t f = 0; f < ctx.functions.size(); ++f)
      if (ctx.functions[f].return_annotations.empty() && !ctx.functions[f].rets.empty()) listed->emplace_back(f);
  }
  // Walks a copy, since try_function receives the context that owns the list.
  const std::vector<FunctionIndex> candidates = *listed;
  std::vector<FunctionIndex> kept;
  bool changed = false;
  for (const FunctionIndex function : candidates) {
    switch (try_function(ctx, function)) {
      case Attempt::Drop: break;
      case Attempt::Keep: kept.push_back(function); break;
      case Attempt::Settled: changed = true; break;
    }
  }
  ctx.resolve_state.correlated_return_candidates = std::move(kept);
  return changed;
}

}  // namespace orvane::engine::analysis::resolve
