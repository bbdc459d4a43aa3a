// Table path materialisation for member annotations: a walk that may create the table
// behind an untyped `any` placeholder field the second time it passes it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::pre_globals::shared {

// The table at the end of `path` from `root` (whose path text is `name`); none on a miss.
// `placeholder_keys` lives as long as the calling pass.
std::optional<TableIndex> materialize_table_path(Tables& tables, Exprs& exprs, DeclaredFieldSet& placeholder_keys,
                                                 PathTables& path_tables, TableIndex root, std::string_view name,
                                                 std::span<const std::string> path);

}  // namespace orvane::engine::pre_globals::shared
