// Test helper: whether the expression resolver types expressions yet. Rules that
// read the types of sub-expressions are tested through it once it does.
#pragma once

#include "core/value_type.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::testing {

inline bool resolver_ready() {
  ContextBuilder b;
  const ExprId constant = b.constant(core::ValueType::number());
  return resolve::resolve_expr(b.ctx(), constant).has_value();
}

}  // namespace orvane::engine::analysis::testing
