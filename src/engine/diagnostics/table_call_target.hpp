// The function that calling a table runs, through the table and its parent classes.
#pragma once

#include <optional>

#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::diagnostics {

std::optional<analysis::FunctionIndex> table_call_target(const analysis::AnalysisData& data,
                                                         analysis::TableIndex table);

}  // namespace orvane::engine::diagnostics
