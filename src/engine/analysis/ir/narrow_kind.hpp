// A flow-fact narrowing kind (none, not nil, truthy) applied to a type.
#pragma once

#include <cstdint>

#include "core/value_type.hpp"

namespace orvane::engine::analysis::ir {

// 0 leaves the type alone, 1 removes nil, every other kind keeps the truthy part.
// A type no value can have under the fact becomes the empty union.
core::ValueType apply_narrow_kind(std::uint8_t kind, core::ValueType type);

}  // namespace orvane::engine::analysis::ir
