// Whether a path names a file other than the one analysed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis::queries {

// The path, unless it names the analysed file (compared by the project's path key:
// "/" and "\" both separate, empty and "." components are dropped). With no path of
// its own, the analysis takes every path as another file's.
std::optional<std::string> other_file_path(const AnalysisData& data, std::string_view path);

}  // namespace orvane::engine::analysis::queries
