// The one inner expression of the wrappers that pass a value on: SameAs, the three
// views, WidenWith and the two type narrowings.
#pragma once

#include <optional>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

inline std::optional<ExprId> wrapped_inner(const Expr& expr) {
  switch (expr.kind()) {
    case ExprKind::SameAs: return expr.as<Expr::SameAs>()->inner;
    case ExprKind::NonNilView: return expr.as<Expr::NonNilView>()->inner;
    case ExprKind::TruthyView: return expr.as<Expr::TruthyView>()->inner;
    case ExprKind::FalsyView: return expr.as<Expr::FalsyView>()->inner;
    case ExprKind::WidenWith: return expr.as<Expr::WidenWith>()->inner;
    case ExprKind::NarrowExcludeType: return expr.as<Expr::NarrowExcludeType>()->inner;
    case ExprKind::NarrowByType: return expr.as<Expr::NarrowByType>()->inner;
    default: return std::nullopt;
  }
}

}  // namespace orvane::engine::analysis::resolve
