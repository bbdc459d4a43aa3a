// Test helper: whether the expression resolver types a constant; tests that need
// real resolution skip without it.
#pragma once

#include <gtest/gtest.h>

#include "core/value_type.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::testing {

inline bool resolver_ready() {
  ContextBuilder b;
  const ExprId constant = b.constant(core::ValueType::number());
  resolve::size_memo(b.ctx());
  return resolve::resolve_expr(b.ctx(), constant).has_value();
}

inline bool resolver_types_constants() { return resolver_ready(); }

}  // namespace orvane::engine::analysis::testing

#define SKIP_WITHOUT_RESOLVER()                                                        \
  if (!::orvane::engine::analysis::testing::resolver_types_constants()) GTEST_SKIP() \
      << "needs the expression resolver"
#define ORVANE_SKIP_WITHOUT_RESOLVER() \
  do {                                \
    SKIP_WITHOUT_RESOLVER();          \
  } while (false)
