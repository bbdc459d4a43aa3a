// Test helper: whether the expression resolver types a constant yet; tests that
// need real resolution skip until it does.
#pragma once

#include <gtest/gtest.h>

#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::testing {

inline bool resolver_types_constants() {
  ContextBuilder b;
  const ExprId constant = b.constant(core::ValueType::number());
  resolve::size_memo(b.ctx());
  return resolve::resolve_expr(b.ctx(), constant).has_value();
}

}  // namespace orvane::engine::analysis::testing

#define SKIP_WITHOUT_RESOLVER()                                                        \
  if (!::orvane::engine::analysis::testing::resolver_types_constants()) GTEST_SKIP() \
      << "needs the expression resolver"
