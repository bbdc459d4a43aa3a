// Short constructors for types in tests.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/value_type.hpp"

namespace orvane::core::test {

// These helpers are inline because several test sources include this header, and plain definitions
// would clash at link time.
inline ValueType Any() { return ValueType::any(); }
inline ValueType Nil() { return ValueType::nil(); }
inline ValueType Bool() { return ValueType::boolean(); }
inline ValueType True() { return ValueType::boolean_literal(true); }
inline ValueType False() { return ValueType::boolean_literal(false); }
inline ValueType Num() { return ValueType::number(); }
// Takes the literal as text, so a test controls its exact spelling.
inline ValueType NumLit(std::string t) { return ValueType::number_literal(std::move(t)); }
inline ValueType Str() { return ValueType::string(); }
inline ValueType Lit(std::string t) { return ValueType::string_literal(std::move(t)); }
inline ValueType Fn() { return ValueType::function(); }
// An index of 0 is still an index: Fn(0) differs in form from Fn(), which passes none. The same
// goes for Tbl.
inline ValueType Fn(std::uint64_t i) { return ValueType::function(FunctionIndex(i)); }
inline ValueType Tbl() { return ValueType::table(); }
inline ValueType Tbl(std::uint64_t i) { return ValueType::table(TableIndex(i)); }
inline ValueType Sec(ValueType t) { return ValueType::secret(std::move(t)); }
inline ValueType CI(ValueType t) { return ValueType::case_insensitive(std::move(t)); }
inline ValueType Alias(std::string name, ValueType t) { return ValueType::opaque_alias(std::move(name), std::move(t)); }
inline ValueType TV(std::string name) { return ValueType::type_variable(std::move(name)); }
inline ValueType KeyOf(std::string name) { return ValueType::key_of(std::move(name)); }
// An exact member list, as a union_of result would hold it.
inline ValueType U(std::vector<ValueType> members) { return ValueType::union_unchecked(std::move(members)); }
inline ValueType I(std::vector<ValueType> members) { return ValueType::intersection(std::move(members)); }
// Goes through union_of, unlike U, which keeps the members exactly as given. Use U where a test
// relies on member positions.
inline ValueType Join(std::vector<ValueType> members) { return ValueType::union_of(std::move(members)); }
// The empty second argument means the shape carries no field definitions; a test that needs them
// calls TableShape::create itself.
inline ValueType Shape(std::vector<TableShapeField> fields) {
  return ValueType::table_shape(TableShape::create(std::move(fields), {}));
}

// A plain ValueType could also convert to the optional overload, but the direct reference match
// wins, so both can share one name.
inline std::string D(const ValueType& t) { return to_debug_string(t); }
// The text of a type that may be missing.
inline std::string D(const std::optional<ValueType>& t) { return t ? to_debug_string(*t) : "<none>"; }

}  // namespace orvane::core::test
