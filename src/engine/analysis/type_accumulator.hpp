// TypeAccumulator: gathers the types of several value expressions into a list
// without duplicates, falling back to Any or Nil when the sources carry no usable
// information.
#pragma once

#include <optional>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

struct TypeAccumulator {
  // Informative types in first-seen order, no two equal.
  std::vector<core::ValueType> types;
  bool collapse = false;
  bool several = false;
  bool saw_non_table = false;
  // Nil from an own expression that is not the literal nil.
  bool saw_nil = false;
  bool saw_any = false;
  bool saw_untyped = false;
  // A source was still being resolved when it was read.
  bool pending = false;

  void add(const AnalysisData& data, ExprId expr, std::optional<core::ValueType> type);
  std::vector<core::ValueType> finish() &&;
};

}  // namespace orvane::engine::analysis
