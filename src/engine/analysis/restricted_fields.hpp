// Whether a file's field lookups can meet a private or protected field at all.
#pragma once

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis {

// False when no field of the file's tables, of its overlays on store tables, or of the
// store's tables is private or protected: no read of the file can then be judged.
bool may_meet_restricted_field(const AnalysisData& data);

}  // namespace orvane::engine::analysis
