// A table's own field as this file sees it, without inheritance.
#pragma once

#include <string_view>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve_call {

// The file's overlay entry first for a shared table, then the table's own fields; none
// when neither holds the name. Parents, base chains and extensions are not searched.
const FieldInfo* own_table_field(const AnalysisData& data, TableIndex table, std::string_view name);

}  // namespace orvane::engine::analysis::resolve_call
