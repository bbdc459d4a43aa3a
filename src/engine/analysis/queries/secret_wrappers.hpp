// The secret<T> wrappers of an annotation type: taking them off for display where secret
// values cannot occur.
#pragma once

#include <string>
#include <string_view>

#include "engine/analysis/analysis_data.hpp"
#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::analysis::queries {

// A copy with each secret<T> (exactly one argument) replaced by T, member-wise through
// unions; one level only: a wrapper inside T stays.
annotations::AnnotationType without_secret_wrappers(const annotations::AnnotationType& type);

// An event parameter's declared type text as shown: unchanged while secret values apply
// (the file's flavors allow them and the thread's query record does not rule them out),
// else with its secret wrappers taken off.
std::string event_param_type_text(const AnalysisData& data, std::string_view type_name);

// The file's flavors allow secret values and the thread's query record does not rule them out.
bool secrets_apply(const AnalysisData& data);

}  // namespace orvane::engine::analysis::queries
