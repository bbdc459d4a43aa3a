// The flavor set type display assumes for a file, and whether secret values exist there.
#pragma once

#include "core/flavor.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis::queries {

// The file's own flavors when set, else its configured flavors unless they are retail
// alone or empty, else retail.
core::FlavorSet effective_flavors(const AnalysisData& data);

// Secret values exist in retail and forever.
bool secrets_possible(const AnalysisData& data);

}  // namespace orvane::engine::analysis::queries
