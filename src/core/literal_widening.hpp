// Widening of string and boolean literals to their base types; number literals stay.
#pragma once

#include "core/value_type.hpp"

namespace orvane::core {

// A boolean with a value gives `boolean`, a string literal or case-insensitive
// string gives `string`, a union is widened member by member; others stay.
ValueType widen_literal_type(ValueType type);

}  // namespace orvane::core
