// Test helper: field records defined by given value expressions, and merged fields of a type.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/deferred/deferred_records.hpp"
#include "engine/analysis/model/table_info.hpp"

namespace orvane::engine::analysis::deferred::testing_fields {

// A field record defined by `value` and then by `others`.
inline model::FieldInfo valued(model::ExprId value, std::vector<model::ExprId> others = {}) {
  model::FieldInfo f;
  f.value_expr = value;
  f.other_exprs = std::move(others);
  return f;
}

// A merged field of that type.
inline MergedField typed_field(std::optional<core::ValueType> type) {
  MergedField field;
  field.type = std::move(type);
  return field;
}

}  // namespace orvane::engine::analysis::deferred::testing_fields
