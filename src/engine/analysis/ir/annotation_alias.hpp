// One step through the alias maps for a `---@return` type: an alias whose annotation
// type is a tuple form changes how the returns are read, so its written form is used.
#pragma once

#include "engine/analysis/analysis_context.hpp"
#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::analysis::ir {

// A Simple name found in the file's tuple-form aliases, else the store's, gives that
// alias's annotation type; any other type comes back unchanged.
annotations::AnnotationType resolve_annotation_alias(const AnalysisData& data, const annotations::AnnotationType& type);

}  // namespace orvane::engine::analysis::ir
