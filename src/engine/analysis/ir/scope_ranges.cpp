// Per-scope lookups over the context's ScopeRange list.
#include "engine/analysis/ir/scope_ranges.hpp"

namespace orvane::engine::analysis::ir {

std::optional<ScopeRange> narrowest_range_of_scope(AnalysisContext& ctx, ScopeIndex scope, TextSize offset,
                                                   RangeTie tie) {
  IrState& state = ctx.ir_state;
  // The cursor lives in the context's state, so each range is indexed once over all calls. The
  // index stores positions in `scope_ranges`, which therefore has to grow at its end only, without
  // reordering.
  for (; state.indexed_scope_ranges < ctx.scope_ranges.size(); ++state.indexed_scope_ranges) {
    const std::size_t i = state.indexed_scope_ranges;
    state.scope_range_positions.push(ctx.scope_ranges[i].scope, static_cast<std::uint32_t>(i));
  }
  std::optional<ScopeRange> best;
  state.scope_range_positions.for_each(scope, [&](std::uint32_t position) {
    const ScopeRange& r = ctx.scope_ranges[position];
    if (!(r.start <= offset && offset < r.end)) return;
    if (!best) {
      best = r;
      return;
    }
    const TextSize width = r.end - r.start;
    const TextSize best_width = best->end - best->start;
    // For offset 12, the range 10 to 20 replaces 0 to 50 because 10 is less than 50. At equal
    // width the range visited first stays, unless `tie` asks for the later one.
    if (width < best_width || (width == best_width && tie == RangeTie::Later)) best = r;
  });
  return best;
}

}  // namespace orvane::engine::analysis::ir
