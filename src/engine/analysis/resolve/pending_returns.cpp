// Pending return entries: a return position inferred from `return` expressions takes
// the union of every type those expressions have had, `Any` standing in while one is
// unknown. Entries stay for the next iteration.
#include <algorithm>
#include <utility>

#include "engine/analysis/resolve/iteration_steps.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::resolve {

namespace {

using core::TypeKind;
using core::ValueType;

void add_unique(std::vector<ValueType>& list, ValueType type) {
  if (std::find(list.begin(), list.end(), type) == list.end()) list.push_back(std::move(type));
}

struct Observed {
  std::vector<ValueType> types;
  // Some expression gave no type or Any: the position may hold anything for now.
  bool unsure = false;
};

Observed observe(AnalysisContext& ctx, const std::vector<ExprId>& exprs) {
  Observed out;
  for (const ExprId e : exprs) {
    std::optional<ValueType> type = resolve_expr(ctx, e);
    if (!type || type->is(TypeKind::Any)) {
      out.unsure = true;
      continue;
    }
    if (type->is(TypeKind::Union)) {
      const std::span<const ValueType> members = type->members();
      const bool has_any =
          std::any_of(members.begin(), members.end(), [](const ValueType& m) { return m.is(TypeKind::Any); });
      if (members.empty() || has_any) {
        out.unsure = true;
        std::vector<ValueType> rest;
        for (const ValueType& m : members)
          if (!m.is(TypeKind::Any)) rest.push_back(m);
        if (!rest.empty()) add_unique(out.types, ValueType::union_of(std::move(rest)));
        continue;
      }
    }
    add_unique(out.types, std::move(*type));
  }
  return out;
}

ValueType& target_return(AnalysisContext& ctx, const PendingReturnEntry& entry) {
  platform::invariant(!entry.function.is_global() && entry.function.value() < ctx.functions.size(),
                      "pending return entry names no function of the file");
  Function& function = ctx.function_mut(entry.function);
  core::ResolvedOverload& overload = platform::checked_at(function.overloads, entry.overload, "overload");
  return platform::checked_at(overload.returns, entry.position, "return position");
}

}  // namespace

bool refine_pending_return_entries(AnalysisContext& ctx) {
  std::vector<PendingReturnEntry> entries = std::exchange(ctx.ir_state.pending_overload_returns, {});
  bool changed = false;
  for (PendingReturnEntry& entry : entries) {
    Observed observed = observe(ctx, entry.exprs);
    for (ValueType& type : observed.types) add_unique(entry.known_types, std::move(type));
    std::vector<ValueType> candidates = entry.known_types;
    if (observed.unsure) add_unique(candidates, ValueType::any());
    ValueType merged = candidates.empty() ? ValueType::any() : ValueType::union_of(std::move(candidates));
    ValueType& target = target_return(ctx, entry);
    if (target == merged) continue;
    target = std::move(merged);
    changed = true;
  }
  // Entries queued while the expressions were typed follow the kept ones.
  std::vector<PendingReturnEntry>& queue = ctx.ir_state.pending_overload_returns;
  entries.insert(entries.end(), std::make_move_iterator(queue.begin()), std::make_move_iterator(queue.end()));
  queue = std::move(entries);
  return changed;
}

}  // namespace orvane::engine::analysis::resolve
