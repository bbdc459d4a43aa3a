// Deep copies of types whose heap nodes are all fresh, so no node is shared with the source.
#pragma once

#include <cstddef>

#include "core/value_type.hpp"

namespace orvane::core {

// A copy whose every heap node (members, inner types, function and table shapes, at
// any depth) is new and held once. Builds fresh nodes without touching the source's
// reference counts, so threads cloning one shared type do not contend on it.
ValueType clone_deep(const ValueType& type);

// A table shape whose fields, field definitions, key and value types are deep copies.
TableShape clone_boxed(const TableShape& shape);

// A function shape whose parameter and return types are deep copies.
FunctionShape clone_function_shape(const FunctionShape& shape);

// The number of values the type is made of (itself, members, inner types, shape
// fields, parameters and returns at any depth), counted up to `limit` and no further:
// a cheap way to tell whether a deep copy stays small.
std::size_t count_type_parts(const ValueType& type, std::size_t limit);

}  // namespace orvane::core
