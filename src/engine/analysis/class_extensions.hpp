// Class extensions: the file's own tables that re-open a class, and when a field
// of the class may come from them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

// Whether a field of the shared class may come from this file's extensions.
bool extension_lookup_allowed(const AnalysisData& data, TableIndex table, std::string_view name);

// The field as the first extension table that assigns it in this file holds it.
const FieldInfo* class_extension_field(const AnalysisData& data, TableIndex table, std::string_view name);

// The first of the file's own tables whose field of that name has a value from this file.
std::optional<TableIndex> first_table_with_local_field(const AnalysisData& data, std::span<const TableIndex> tables,
                                                       std::string_view name);

// The extension tables of a class and the sorted owners paired with them.
struct ExtensionTables {
  std::vector<std::uint64_t> owners;
  std::vector<TableIndex> tables;
  friend bool operator==(const ExtensionTables&, const ExtensionTables&) = default;
};
ExtensionTables extension_tables_and_owners(const AnalysisData& data, TableIndex table);

}  // namespace orvane::engine::analysis
