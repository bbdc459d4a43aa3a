// The type a symbol had where a name token read it.
#pragma once

#include <optional>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis::queries {

// The resolved type of the version the name token at `offset` read (the lowering's
// offset-to-version record); none when no version is recorded there, the recorded
// position lies past the symbol's versions, or that version has no resolved type.
std::optional<core::ValueType> symbol_in_function_list(const AnalysisData& data, SymbolIndex symbol,
                                                       TextSize offset);

}  // namespace orvane::engine::analysis::queries
