// The companions of type_to_text: the texts of signatures, literals, class lines, and
// the tests of which tables an intersection leaves out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/queries/display.hpp"

namespace orvane::engine::analysis::queries {

// Past this many bytes of written text, further nested types are written "?".
inline constexpr std::size_t TYPE_TEXT_CAP = std::size_t(1) << 20;

// "fun(...)" of a signature type; its parameters and returns at depth + 1.
std::string signature_text(const AnalysisData& data, const core::FunctionShape& shape, std::uint64_t depth);

// The literal text recorded for an expression: a number as written, a string between
// double quotes; none for other expressions.
std::optional<std::string> constant_value_text(const AnalysisData& data, ExprId expr);

// indent + name + " = " + constant, or indent + name + ": " + the field's type text.
std::string class_field_line(const AnalysisData& data, std::string_view indent, std::string_view name,
                             const FieldInfo& field, bool show_constants, std::uint64_t depth);

// The members with nested intersections expanded in place, in order.
std::vector<core::ValueType> flatten_intersection(std::span<const core::ValueType> members);

// For a table whose second element type is set and differs from its element type, that
// type's text + "[]"; none otherwise.
std::optional<std::string> array_type_text(const AnalysisData& data, const core::ValueType& type);

// The class name of a (possibly optional) class instance with its type arguments in angle
// brackets, when `text` begins with that name; otherwise `text` unchanged.
std::string generic_instance_text(const AnalysisData& data, std::string text, const core::ValueType& type,
                                  std::span<const core::ValueType> args);

// A store table marked as a class, or a table of the store's name-id set: left out of
// the members written for an intersection.
bool is_hidden_intersection_member(const AnalysisData& data, TableIndex table);

// True when the version's type is exactly the Table type of the table.
bool global_class_is_table(TableIndex table, const model::SymbolVersion& version);

}  // namespace orvane::engine::analysis::queries
