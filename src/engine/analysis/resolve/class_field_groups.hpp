// The value expressions of a class field across the file's tables that stand for the
// class, one group per table.
#pragma once

#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// One non-empty group per file-local table linked to class table `class_table` that has
// the field (its file-local value expressions), then the class's copy in the overlay.
std::vector<std::vector<ExprId>> class_field_value_groups(const AnalysisContext& ctx, TableIndex class_table,
                                                          std::string_view name);

// The groups of the class field a value expression belongs to, joined; none when the
// expression belongs to no class field.
std::vector<ExprId> class_field_group_exprs(const AnalysisContext& ctx, ExprId value);

}  // namespace orvane::engine::analysis::resolve
