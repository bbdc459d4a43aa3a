// The names under which a file shares its tables' fields with other files, the nested
// writes (T.field.member = v) it makes on them, and the attaching of written members to
// a type that names a class.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/external_location.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/deferred/deferred_records.hpp"
#include "engine/analysis/deferred/field_write_records.hpp"

namespace orvane::engine::analysis::deferred {

// Member name to its written types, by name.
using MemberMap = std::map<std::string, NestedFieldWrite>;

// One write T.field.member = value on a shared table.
struct NestedTableWrite {
  TableIndex table;
  std::string table_name;
  std::string field;
  std::string member;
  ExprId value;
  TextRange range;
  friend bool operator==(const NestedTableWrite&, const NestedTableWrite&) = default;
};

// Table id of the file to the name under which other files share its fields.
struct SharedTableNames {
  IdMap<TableIndex, std::string> names;
  std::string path;
};

SharedTableNames harvest_into_index(const AnalysisData& analysis, const PreResolvedGlobals& index,
                                    std::string_view path);

// The recorded name, else the store table's class name when this file writes that class.
std::optional<std::string> shared_table_name(const SharedTableNames& names, const PreResolvedGlobals& index,
                                             TableIndex table);

// The members written on the fields of shared tables: the fields' file tables (a table
// literal, or a local table stored in the field) and the writes on them, in the order of
// the field-write records.
std::vector<NestedTableWrite> collect_nested_writes(const SharedTableNames& names, const AnalysisData& analysis,
                                                    const PreResolvedGlobals& index);
// The same over field-write records the caller already read, in the order
// `field_write_records` gives them.
std::vector<NestedTableWrite> collect_nested_writes(const SharedTableNames& names, const AnalysisData& analysis,
                                                    const PreResolvedGlobals& index,
                                                    std::span<const FieldWriteRecord> records);

// nil gives no type; any gives the bare table when `reference` is a table with an id, else
// no type; every other value passes.
std::optional<core::ValueType> settle_harvested_type(const core::ValueType& reference, const core::ValueType& value);

// Adds `type` under `name` unless an equal type is there; the first write keeps its location.
void record_nested_write(MemberMap& members, const std::string& name, core::ValueType type,
                         const core::ExternalLocation& location);

// `type` with the members attached as an inline shape where it names a class or is a
// record shape; unchanged when nothing can be added.
core::ValueType harvest_class_fields(MemberMap members, const core::ValueType& type, const PreResolvedGlobals& index,
                                     const AnalysisData* analysis);

// Points content-less table types of a harvested global at the global's table `global`:
// a bare table, a content-less store table, and a file table that no other global of the
// file holds with content. Unions member by member.
core::ValueType rebind_to_global_table(const core::ValueType& type, TableIndex global, const AnalysisData& analysis,
                                       std::string_view name);

}  // namespace orvane::engine::analysis::deferred
