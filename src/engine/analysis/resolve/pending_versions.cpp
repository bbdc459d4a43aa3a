// Pending symbol versions: typed from their sources until the type settles.
#include "engine/analysis/resolve/pending_versions.hpp"

#include <optional>
#include <string>
#include <utility>

#include "engine/analysis/resolve/expr_wrappers.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/version_operations.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::resolve {

using core::ValueType;

namespace {

// A source whose value can still move while other versions settle: `and`/`or`,
// merges, conditional code, and references (bare or under one view or narrowing).
bool source_is_volatile(const AnalysisContext& ctx, ExprId source) {
  if (ctx.conditional_exprs.contains(source)) return true;
  const Expr& expr = ctx.expr(source);
  switch (expr.kind()) {
    case ExprKind::Binary: {
      const OperatorCode op = expr.as<Expr::Binary>()->op;
      return op == OperatorCode::Or || op == OperatorCode::And;
    }
    case ExprKind::BranchMerge:
    case ExprKind::SymbolRef: return true;
    case ExprKind::SameAs: return false;
    default: {
      const std::optional<ExprId> inner = wrapped_inner(expr);
      return inner && ctx.expr(*inner).kind() == ExprKind::SymbolRef;
    }
  }
}

// A plain reference passes its version's tag on.
void copy_version_tag(AnalysisContext& ctx, SymbolIndex symbol, std::uint64_t version, ExprId source) {
  auto& tags = ctx.calls.version_tags;
  if (tags.empty()) return;
  const auto* ref = ctx.expr(source).as<Expr::SymbolRef>();
  if (!ref || ref->symbol.is_global()) return;
  auto tag = tags.find({ref->symbol, ref->version});
  if (tag == tags.end()) return;
  std::string text = tag->second;
  tags.insert_or_assign({symbol, version}, std::move(text));
}

}  // namespace

bool keep_pending_version(AnalysisContext& ctx, SymbolIndex symbol, std::uint64_t version) {
  if (symbol.is_global()) platform::invariant_stop("a pending version belongs to a file symbol");
  const std::optional<ExprId> source = ctx.version(symbol, version).source;
  if (!source) platform::invariant_stop("a pending version has a source");
  const bool is_volatile = source_is_volatile(ctx, *source);
  if (is_volatile) forget(ctx, *source);
  const std::uint64_t generation = ctx.resolve_state.memo_generation;
  std::optional<ValueType> type = resolve_expr(ctx, *source);
  if (!type) return true;
  type = nil_from_symbol_pair(ctx, symbol, version, std::move(*type));
  // Re-read after the resolution: it may have added versions to this symbol.
  SymbolVersion& stored = platform::checked_at(ctx.symbol_mut(symbol).versions, version, "symbol version");
  std::optional<ValueType> old = std::exchange(stored.resolved, type);
  copy_version_tag(ctx, symbol, version, *source);
  const bool generation_moved = ctx.resolve_state.memo_generation != generation;
  if (!is_volatile) return generation_moved;
  if (!old || !(*old == *type)) return true;
  return generation_moved;
}

}  // namespace orvane::engine::analysis::resolve
