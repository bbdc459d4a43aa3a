// Which expressions stand for an expression's value when type display shows it.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

DisplaySources type_members_for_display(const AnalysisData& data, ExprId expr, std::span<const ExprId> list,
                                        bool with_fields, const DisplayState& state);

// The value expressions of the field the expression reads, when it reads one.
std::vector<ExprId> function_returns_for(const AnalysisData& data, ExprId expr);
// The values of the field in the class's extension tables, then of the file's field on the
// table: the file's own expressions only, and no nil constant when the file added the field.
std::vector<ExprId> function_return_entry(const AnalysisData& data, TableIndex table, std::string_view name);

}  // namespace orvane::engine::analysis
