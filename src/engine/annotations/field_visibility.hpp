// The visibility a scan gives a field it declares from code.
#pragma once

#include <string_view>

#include "engine/annotations/annotation_block.hpp"

namespace orvane::engine::annotations {

// Protected for an "_" name when the file's implicit protected prefix is on, else public.
inline Visibility implicit_prefix_visibility(std::string_view name, bool implicit_protected_prefix) {
  return implicit_protected_prefix && name.starts_with('_') ? VISIBILITY_PROTECTED : VISIBILITY_PUBLIC;
}

}  // namespace orvane::engine::annotations
