// Whether a type can carry fields, and so stand as the parent of a class.
#pragma once

#include "core/value_type.hpp"

namespace orvane::core {

// Any, Table and Userdata; a union or intersection with such a member; an opaque
// alias, Secret or CaseInsensitive wrapper of one. Every other variant is not.
bool is_table_like(const ValueType& type);

}  // namespace orvane::core
