// The game flavors that can be running at a byte offset of a file.
#pragma once

#include "core/flavor.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

// The innermost flavor fact at or before the offset (walking out through the
// scopes), else the configured flavors, else the manifest's, else retail, classic
// and classic era; intersected with every flavor region around the offset.
core::FlavorSet flavors_at(const AnalysisData& data, TextSize offset);

}  // namespace orvane::engine::analysis
