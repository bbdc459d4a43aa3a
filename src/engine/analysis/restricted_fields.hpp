// Whether a file's field lookups can meet a private or protected field at all.
#pragma once

#include <cstddef>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis {

// False when no field of the store's tables, of the file's overlays on them, or of the
// file's tables is private or protected: no read of the file can then be judged. The
// file's fields are looked at up to `field_budget` of them (a class table holds copies of
// its ancestors' fields, so a deep hierarchy holds many); past it the answer is true.
bool may_meet_restricted_field(const AnalysisData& data, std::size_t field_budget);

}  // namespace orvane::engine::analysis
