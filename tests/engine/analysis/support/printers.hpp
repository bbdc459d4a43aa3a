// Test helper: readable failure output for value types and the query records.
#pragma once

#include <ostream>

#include "core/value_type.hpp"
#include "engine/analysis/field_mismatches.hpp"
#include "engine/analysis/table_hierarchy.hpp"

namespace orvane::core {
// GoogleTest finds these PrintTo overloads by argument-dependent lookup, so each has to stay in
// the namespace of the type it prints.
inline void PrintTo(const ValueType& type, std::ostream* os) { *os << to_debug_string(type); }
}  // namespace orvane::core

namespace orvane::engine::analysis {
inline void PrintTo(const TypedField& f, std::ostream* os) {
  *os << f.name << ": " << core::to_debug_string(f.type) << (f.optional ? " (optional)" : "");
}
inline void PrintTo(const FieldMismatch& m, std::ostream* os) {
  *os << (m.kind == FieldMismatch::Kind::Missing ? "missing " : "wrong type ") << m.name;
  // Either type may be absent, and its part is then left out: a mismatch with neither prints just
  // its kind and name.
  if (m.expected) *os << " expected " << core::to_debug_string(*m.expected);
  if (m.found) *os << " found " << core::to_debug_string(*m.found);
}
}  // namespace orvane::engine::analysis
