// The value expressions this file gives one field of a shared class, grouped by the
// table that holds them.
#pragma once

#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis {

// One group per file-local table standing for the class (its overrides, in creation
// order) that has the field with a value of this file, then one for this file's copy of
// the class field; each group lists the field's own value expressions, definition first.
std::vector<std::vector<ExprId>> class_field_value_groups(const AnalysisContext& ctx, TableIndex class_table,
                                                          std::string_view name);

}  // namespace orvane::engine::analysis
