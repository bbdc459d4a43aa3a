// The non-nil, truthy and falsy views of a type, as Expr::NonNilView,
// Expr::TruthyView and Expr::FalsyView see their inner expression.
#pragma once

#include <optional>

#include "core/value_type.hpp"
#include "engine/analysis/model/expr.hpp"

namespace orvane::engine::analysis::resolve {

// The view `kind` (NonNilView, TruthyView or FalsyView) of `type`; an empty union gives no type.
std::optional<core::ValueType> view_of_type(model::ExprKind kind, const core::ValueType& type);

// The type with Nil removed; none when nothing else is left.
std::optional<core::ValueType> non_nil_type(const core::ValueType& type);

}  // namespace orvane::engine::analysis::resolve
