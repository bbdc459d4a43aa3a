// The function of a table field: what the code lenses and the document outline show as a
// method.
#pragma once

#include <optional>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::queries {

// The function the field's value shows as its type, else its declared type names, else the
// function literal the value is; none for a field that holds no function.
std::optional<FunctionIndex> table_field_function(const AnalysisData& analysis, const FieldInfo& field);

}  // namespace orvane::engine::analysis::queries
