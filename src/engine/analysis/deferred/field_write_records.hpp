// The field writes of a finished analysis as the cross-file harvests read them: one
// record per written value of a field of a file table or of a store table the file fills.
#pragma once

#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::deferred {

struct FieldWriteRecord {
  TableIndex table;
  std::string field;
  ExprId value;
  TextRange range;
  // The write clears the field (its value is the constant nil): readers leave nil out.
  bool nil_tolerant = false;
};

// Own tables by id, then the store tables the file writes by id; within a table the
// fields by name, each field's first value before its further ones. Only values of
// this file count (store values are the store's own).
std::vector<FieldWriteRecord> field_write_records(const AnalysisData& analysis);

// Whether the expression is the constant `nil`.
bool is_nil_constant(const AnalysisData& analysis, ExprId expr);

}  // namespace orvane::engine::analysis::deferred
