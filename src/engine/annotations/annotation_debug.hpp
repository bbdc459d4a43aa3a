// One-line debug text of annotation types: variant and field names as declared,
// strings debug-quoted (the IR dump prints it).
#pragma once

#include <optional>
#include <string>

#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::annotations {

// Simple("string"), Union([Simple("a"), Simple("nil")]), Fun([ParamInfo { ... }], [], false), ...
std::string to_debug_string(const AnnotationType& type);
std::string to_debug_string(const std::optional<AnnotationType>& type);

}  // namespace orvane::engine::annotations
