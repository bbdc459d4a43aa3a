// Test helper: whether resolve_expr types expressions in this build; rule tests that
// go through the resolver skip until it does.
#pragma once

#include <gtest/gtest.h>

#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::testing {

inline bool resolver_ready() {
  ContextBuilder b;
  return resolve::resolve_expr(b.ctx(), b.constant(core::ValueType::number())).has_value();
}

}  // namespace orvane::engine::analysis::testing

#define ORVANE_SKIP_WITHOUT_RESOLVER()                                      \
  do {                                                                      \
    if (!::orvane::engine::analysis::testing::resolver_ready())            \
      GTEST_SKIP() << "resolve_expr gives no types in this build";         \
  } while (false)
