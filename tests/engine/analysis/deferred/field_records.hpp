// Test helper: field records defined by given value expressions.
#pragma once

#include <utility>
#include <vector>

#include "engine/analysis/model/table_info.hpp"

namespace orvane::engine::analysis::deferred::testing_fields {

// A field record defined by `value` and then by `others`.
inline model::FieldInfo valued(model::ExprId value, std::vector<model::ExprId> others = {}) {
  model::FieldInfo f;
  f.value_expr = value;
  f.other_exprs = std::move(others);
  return f;
}

}  // namespace orvane::engine::analysis::deferred::testing_fields
