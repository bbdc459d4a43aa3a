// One method-type request: a shared method value and the writer file's field record that types it.
#pragma once

#include "engine/analysis/model/expr.hpp"
#include "engine/analysis/model/table_info.hpp"

namespace orvane::engine::analysis::deferred {

// No record when the writer file only stores nil there.
struct MethodTypeRequest {
  model::ExprId expr;
  const model::FieldInfo* record = nullptr;
  friend bool operator==(const MethodTypeRequest&, const MethodTypeRequest&) = default;
};

}  // namespace orvane::engine::analysis::deferred
