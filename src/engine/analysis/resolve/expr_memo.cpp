// The memo of resolve_expr: one stamped entry per own expression of the set-up.
#include <limits>

#include "engine/analysis/resolve/resolve_expr.hpp"

namespace orvane::engine::analysis::resolve {

// Empties every entry by rebuilding the vector, so the stamp can restart at 1; this relies on a
// default MemoEntry not carrying stamp 1. Expressions added to ctx.exprs afterwards have no slot
// until this runs again.
void size_memo(AnalysisContext& ctx) {
  ResolveState& state = ctx.resolve_state;
  const std::size_t count = ctx.exprs.size();
  state.memo.clear();
  state.memo.resize(count);
  state.memo_stamp = 1;
  state.expr_in_progress.assign(count, false);
  state.unmemoised_in_progress.clear();
}

// The pointer leads into the memo itself: a later set_memo on the same id changes the value behind
// it, and size_memo invalidates it.
const core::ValueType* memo_type(const AnalysisContext& ctx, ExprId id) {
  const ResolveState& state = ctx.resolve_state;
  if (id.value() >= state.memo.size()) return nullptr;
  const MemoEntry& entry = state.memo[id.value()];
  return entry.stamp == state.memo_stamp ? &entry.type : nullptr;
}

// An id beyond the sized memo is dropped silently, so its type is resolved anew each time.
void set_memo(AnalysisContext& ctx, ExprId id, core::ValueType type) {
  ResolveState& state = ctx.resolve_state;
  if (id.value() >= state.memo.size()) return;
  MemoEntry& entry = state.memo[id.value()];
  entry.type = std::move(type);
  entry.stamp = state.memo_stamp;
}

void forget(AnalysisContext& ctx, ExprId id) {
  ResolveState& state = ctx.resolve_state;
  if (id.value() >= state.memo.size()) return;
  state.memo[id.value()] = MemoEntry{};
}

// Drops all entries without touching them: with the stamp going from 7 to 8, memo_type no longer
// accepts entries stamped 7.
void clear_all(AnalysisContext& ctx) {
  ResolveState& state = ctx.resolve_state;
  ++state.memo_clears;
  if (state.memo_stamp == std::numeric_limits<std::uint32_t>::max()) {
    // The stamps would come round again: stale entries must not come back to life.
    for (MemoEntry& entry : state.memo) entry = MemoEntry{};
    state.memo_stamp = 1;
    return;
  }
  ++state.memo_stamp;
}

void note_unresolved_read(AnalysisContext& ctx) { ++ctx.resolve_state.memo_generation; }

}  // namespace orvane::engine::analysis::resolve
