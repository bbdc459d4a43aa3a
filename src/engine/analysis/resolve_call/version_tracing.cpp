// Whether a symbol version still holds the value the symbol had on entry, reached
// only through narrowings and branch merges of it.
#include "engine/analysis/resolve/version_operations.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::resolve_call {

namespace {

// Follows single-inner chains in a loop; a merge recurses per member.
void push_versions_read(const AnalysisContext& ctx, SymbolIndex symbol, ExprId start,
                        std::vector<std::uint64_t>& worklist) {
  ExprId id = start;
  for (;;) {
    const Expr& expr = ctx.expr(id);
    std::optional<ExprId> inner;
    switch (expr.kind()) {
      case ExprKind::SymbolRef: {
        const auto* ref = expr.as<Expr::SymbolRef>();
        if (ref->symbol == symbol) worklist.push_back(ref->version);
        return;
      }
      case ExprKind::NonNilView: inner = expr.as<Expr::NonNilView>()->inner; break;
      case ExprKind::TruthyView: inner = expr.as<Expr::TruthyView>()->inner; break;
      case ExprKind::ClassNarrow: inner = expr.as<Expr::ClassNarrow>()->inner; break;
      case ExprKind::OverloadReturn: inner = expr.as<Expr::OverloadReturn>()->fallback; break;
      case ExprKind::NarrowExcludeType: inner = expr.as<Expr::NarrowExcludeType>()->inner; break;
      case ExprKind::NarrowByType: inner = expr.as<Expr::NarrowByType>()->inner; break;
      case ExprKind::BranchMerge: {
        // Copied: the walk below may not keep a reference into the expression list.
        const std::vector<ExprId> sources = expr.as<Expr::BranchMerge>()->sources.to_vector();
        for (const ExprId member : sources)
          platform::grow_stack([&] { push_versions_read(ctx, symbol, member, worklist); });
        return;
      }
      default: return;
    }
    id = *inner;
  }
}

}  // namespace

void collect_read_versions(const AnalysisContext& ctx, SymbolIndex symbol, ExprId expr,
                           std::vector<std::uint64_t>& worklist) {
  platform::grow_stack([&] { push_versions_read(ctx, symbol, expr, worklist); });
}

bool version_traces_to_initial(const AnalysisContext& ctx, SymbolIndex symbol, std::uint64_t version) {
  if (version == 0) return true;
  std::vector<std::uint64_t> worklist{version};
  IdSet<std::uint64_t> visited;
  while (!worklist.empty()) {
    const std::uint64_t v = worklist.back();
    worklist.pop_back();
    if (v == 0) return true;
    if (!visited.insert(v).second) continue;
    const std::optional<ExprId> source = ctx.version(symbol, v).source;
    if (!source) continue;
    // Any other source is a new value: what it was derived from is not followed.
    if (resolve::version_is_narrowing(ctx, symbol, v) || ctx.expr(*source).kind() == ExprKind::BranchMerge)
      collect_read_versions(ctx, symbol, *source, worklist);
  }
  return false;
}

}  // namespace orvane::engine::analysis::resolve_call
