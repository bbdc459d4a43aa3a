// The joined value groups of the class field a value expression belongs to.
#pragma once

#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/class_field_groups.hpp"

namespace orvane::engine::analysis::resolve {


// The groups of the class field a value expression belongs to, joined; none when the
// expression belongs to no class field.
std::vector<ExprId> class_field_group_exprs(const AnalysisContext& ctx, ExprId value);

}  // namespace orvane::engine::analysis::resolve
