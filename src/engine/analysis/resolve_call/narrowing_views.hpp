// The value under one of the narrowing views a call reads through (SameAs, non-nil,
// truthy and class views; never the falsy view, which changes the value).
#pragma once

#include <optional>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve_call {

inline std::optional<ExprId> narrowing_view_inner(const Expr& expr) {
  switch (expr.kind()) {
    case ExprKind::SameAs: return expr.as<Expr::SameAs>()->inner;
    case ExprKind::NonNilView: return expr.as<Expr::NonNilView>()->inner;
    case ExprKind::TruthyView: return expr.as<Expr::TruthyView>()->inner;
    case ExprKind::ClassNarrow: return expr.as<Expr::ClassNarrow>()->inner;
    default: return std::nullopt;
  }
}

// The expression under every narrowing view. Each view wraps an earlier expression, so the walk ends.
inline ExprId through_narrowing_views(const AnalysisData& data, ExprId expr) {
  while (const std::optional<ExprId> inner = narrowing_view_inner(data.expr(expr))) expr = *inner;
  return expr;
}

}  // namespace orvane::engine::analysis::resolve_call
