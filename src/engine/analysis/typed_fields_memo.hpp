// A per-pass memo of `collect_table_fields` over one finished analysis.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/analysis/analysis_data.hpp"
#include "engine/analysis/analysis_services.hpp"
#include "engine/analysis/table_hierarchy.hpp"

namespace orvane::engine::analysis {

// While alive, `collect_table_fields(data, data.expr_type_memo, table)` on this thread
// collects each table once and answers later calls from the kept list. A deep class
// hierarchy repeats its ancestors' fields in every level, so one collection is costly and
// the type checks ask it again for every value checked against the class. The owner keeps
// `data` alive and unchanged meanwhile (a diagnostics run does).
class TypedFieldsMemoScope {
 public:
  explicit TypedFieldsMemoScope(const AnalysisData& data);
  TypedFieldsMemoScope(const TypedFieldsMemoScope&) = delete;
  TypedFieldsMemoScope& operator=(const TypedFieldsMemoScope&) = delete;
  ~TypedFieldsMemoScope();

  // The kept fields of `table`, by table id, of the innermost scope on this thread when it
  // is over `data` with its own resolved types; else nullptr.
  static std::unordered_map<std::uint64_t, std::vector<TypedField>>* memo_for(const AnalysisData& data,
                                                                             ResolvedTypes resolved) noexcept;

 private:
  const AnalysisData& data_;
  std::unordered_map<std::uint64_t, std::vector<TypedField>> fields_;
  TypedFieldsMemoScope* outer_;
};

}  // namespace orvane::engine::analysis
