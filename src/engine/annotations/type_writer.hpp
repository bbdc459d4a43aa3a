// Writing annotation types back as compact annotation text.
#pragma once

#include <span>

#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::annotations {

// Exactly two members, exactly one of them the `nil` name.
bool is_optional_pair(std::span<const AnnotationType> members);

}  // namespace orvane::engine::annotations
