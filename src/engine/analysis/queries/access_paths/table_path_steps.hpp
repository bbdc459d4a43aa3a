// The small steps every access-path computation shares: path roots of named tables, the
// table a type names, a path one segment longer, and the shared table behind a field.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/model/access_path.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::analysis::queries {

using model::AccessPath;
using model::NoPathReason;
using model::PathOutcome;
using model::PathRoot;
using model::TablePathMap;
using model::TableIndex;
using model::SymbolIndex;

// The namespace tables of the store: its own and each add-on root's, in id order.
std::vector<TableIndex> store_namespace_tables(const model::PreResolvedGlobals& store);

// Whether `name` stands for the add-on namespace table.
bool is_namespace_name(const model::PreResolvedGlobals& store, std::string_view name);

// The root of a table that carries `name`: the namespace, none for "_G" and for class names
// the stubs declare, else the named table itself.
std::optional<PathRoot> root_for_table_name(const model::PreResolvedGlobals& store, std::string_view name);

// The one table a type names: a table id, through opaque aliases and a union whose only
// non-nil member names one.
std::optional<TableIndex> table_id_of_type(const core::ValueType& type);

AccessPath path_with_segment(AccessPath path, std::string_view segment);

// The shared table reached from shared `table` through field `name` ("[]": its elements).
std::optional<TableIndex> shared_field_table_id(const model::PreResolvedGlobals& store, TableIndex table,
                                                std::string_view name);

// The first table that the newest typed version of a global holds, when it names one.
std::optional<TableIndex> newest_version_table(const model::Symbol& symbol);

}  // namespace orvane::engine::analysis::queries
