// Test helper: whether this tree's expression resolver types expressions yet, for tests
// of steps that only show their effect on resolved types.
#pragma once

#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::testing {

inline bool resolver_available() {
  ContextBuilder b;
  const ExprId constant = b.constant(core::ValueType::number());
  resolve::size_memo(b.ctx());
  return resolve::resolve_expr(b.ctx(), constant).has_value();
}

}  // namespace orvane::engine::analysis::testing

#define ORVANE_NEEDS_RESOLVER() \
  if (!::orvane::engine::analysis::testing::resolver_available()) GTEST_SKIP() << "the expression resolver is not built in this tree"
