// The type arguments of a generic reference such as List<string>, expanding
// parameterized aliases until a class or an unknown name is reached.
#pragma once

#include <optional>
#include <vector>

#include "engine/analysis/analysis_data.hpp"
#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::analysis {

// With `store_first`, the store's aliases answer before the file's. At most 8 expansions.
std::optional<std::vector<annotations::AnnotationType>> generic_type_arguments(
    const AnalysisData& data, const annotations::AnnotationType& type, bool store_first);

}  // namespace orvane::engine::analysis
