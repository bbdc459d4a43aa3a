// The "__call(...)" line hover shows below a table that can be called, and the call
// function's documentation it adds.
#pragma once

#include <optional>
#include <string>

#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis::queries {

// For a table whose call function receives the table first (its `__call` metamethod),
// appends a blank line and "__call(" + the parameters after the first + ")" with the
// return texts to `text`, and gives `doc` followed by the function's documentation.
// Any other table leaves `text` as it is and gives `doc` back.
std::optional<std::string> call_operator_text(const AnalysisData& data, TableIndex table, std::string& text,
                                              std::optional<std::string> doc);

}  // namespace orvane::engine::analysis::queries
