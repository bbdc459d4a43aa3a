// How an anonymous table differs from a class it is offered for: the class fields
// it lacks and those it holds with another type or literal.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

struct FieldMismatch {
  enum class Kind : std::uint8_t { Missing, WrongType };
  Kind kind = Kind::Missing;
  std::string name;
  // WrongType: the class field's type and the table's type or literal.
  std::optional<core::ValueType> expected;
  std::optional<core::ValueType> found;
  friend bool operator==(const FieldMismatch&, const FieldMismatch&) = default;
};

// A table's own answer for a field name (own fields and positional items only).
struct OwnFieldType {
  enum class Kind : std::uint8_t { Absent, Untyped, Type };
  Kind kind = Kind::Absent;
  core::ValueType type;
  friend bool operator==(const OwnFieldType&, const OwnFieldType&) = default;
};
OwnFieldType own_field_type(const AnalysisData& data, ResolvedTypes resolved, const TableInfo& table,
                            std::string_view name);

// The boolean, number or string literal type a type stands for (alone, or as the one
// non-nil member of a union); nullptr otherwise.
const core::ValueType* literal_type_of(const core::ValueType& type);

// In the order of the class's typed fields (inherited first, each name once).
std::vector<FieldMismatch> field_mismatches(const AnalysisData& data, ResolvedTypes resolved, TableIndex table,
                                            TableIndex class_table);
bool has_no_field_mismatches(const AnalysisData& data, ResolvedTypes resolved, TableIndex table,
                             TableIndex class_table);

}  // namespace orvane::engine::analysis
