// Global table path resolution: the table that a global name and a path of field names
// denote in the store under construction, read-only.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/pre_globals/shared/global_store_view.hpp"

namespace orvane::engine::pre_globals::shared {

// The table at the end of the path (the root for an empty path); none on any miss.
std::optional<TableIndex> resolve_global_table_path(const GlobalStoreView& view, std::string_view name,
                                                    std::span<const std::string> path);

}  // namespace orvane::engine::pre_globals::shared
