// Where a field comes from: the table that first declares an inherited field, and
// the place its definition is written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis::queries {

// The table that first declares the field: the table a field written in this file was
// assigned in, else the first parent holding the same value expression under the name,
// followed up the parents (a table met twice ends the walk); the table itself otherwise.
TableIndex field_origin_table(const AnalysisData& data, TableIndex table, std::string_view name,
                              const FieldInfo& field);

// A definition's place: an absent path is the analysed file.
struct FieldDefinitionLocation {
  std::optional<std::string> path;
  TextSize offset = 0;
  friend bool operator==(const FieldDefinitionLocation&, const FieldDefinitionLocation&) = default;
};

// The field's own name range in a file table, else the store's recorded location (by the
// table, then by its class), else a field the file adds to the table.
std::optional<FieldDefinitionLocation> field_definition_location(const AnalysisData& data, TableIndex table,
                                                                 std::string_view name, const FieldInfo& field);

}  // namespace orvane::engine::analysis::queries
