// Table paths and class field tables: walking (and creating) the tables along a member path,
// giving class fields declared as tables a nested table and its type, and the fields of a
// table constructor assigned to a global.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/pre_globals/build_context.hpp"
#include "engine/pre_globals/store_parts.hpp"
#include "engine/pre_globals/table_entries.hpp"

namespace orvane::engine::annotations {
struct ExternalGlobal;
}

namespace orvane::engine::pre_globals {

// The stores a member-path walk reads and extends.
struct TablePathContext {
  Tables& tables;
  Exprs& exprs;
  PathTables& path_tables;
  FieldLocations& field_locations;
  // Fields created with a name beginning with "_" are protected.
  bool implicit_protected_prefix = false;
};

struct TablePathEnd {
  TableIndex table;
  std::string path;
};

// Walks `names` from `start` (whose path text is `start_path`): missing fields get new tables
// (with the attached global's location), class tables met on the way are forked into
// instances. None when a field on the way holds something other than a constant table.
std::optional<TablePathEnd> resolve_table_path(TableIndex start, std::string_view start_path,
                                               std::span<const std::string> names, TablePathContext& context,
                                               const annotations::ExternalGlobal& attached);

// True when the member path's first field exists on the class table (a declared `table`
// placeholder gets its nested table here) or is a table value member of the owner.
bool materialize_class_field_path(const BuildContext& context, TableIndex class_table, std::string_view owner,
                                  std::span<const std::string> member_path, Tables& tables, Exprs& exprs);

// New tables for class fields typed `table` without a table that member declarations extend,
// each with the constructor entry lists to merge into it.
std::vector<std::pair<TableIndex, std::span<const EntryList* const>>> create_class_field_tables(
    const BuildContext& context, const ClassMap& classes, Tables& tables, Exprs& exprs);

// Types the class fields whose value became a table (and the recorded class field tables) as that table.
void type_class_field_tables(const BuildContext& context, const ClassMap& classes, Tables& tables,
                             const Exprs& exprs);

// True when a member declaration below a class global is one the class global steps skip.
bool root_is_class_global(const BuildContext& context, const model::StringSet& class_globals,
                          const annotations::ExternalGlobal& global, std::span<const std::string> member_path);

// Records the constructor entries of a table global on its table: locations of the names the
// table lacks, then the entries merged as declared fields.
void record_table_global_fields(const annotations::ExternalGlobal& global, TableIndex table, EntryTargets& targets,
                                FieldLocations& field_locations, DeclaredFieldSet& declared_fields);

}  // namespace orvane::engine::pre_globals
