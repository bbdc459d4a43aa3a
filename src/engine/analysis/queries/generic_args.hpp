// The generic argument types recorded for the value of an expression.
#pragma once

#include <optional>
#include <vector>

#include "engine/analysis/queries/display.hpp"

namespace orvane::engine::analysis::queries {

// The list recorded for the expression, else for the symbol version it reads, the
// expression a view looks through, or the field it reads (the access itself, then the
// receiver's table and field name, then the field's value expressions).
std::optional<std::vector<core::ValueType>> generic_args_of_expr(const AnalysisData& data, ExprId expr);

}  // namespace orvane::engine::analysis::queries
