// The type of a call's result re-targeted to the file-local table recorded for the call.
#pragma once

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

core::ValueType table_shape_type(AnalysisContext& ctx, TableIndex table, const core::ValueType& type);

}  // namespace orvane::engine::analysis::resolve
