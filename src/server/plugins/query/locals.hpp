// The root-scope locals a plug-in asks for by name and by what they were initialised with.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "server/plugins/query/plugin_snapshot.hpp"

namespace orvane::server::plugins::query {

// A named root-scope symbol with a version whose name equals `name` (when given; an empty
// name matches nothing) and whose first value is a call, function or table for the init
// filters "call", "function" and "table" (any other init text restricts nothing).
bool local_matches_filter(const PluginSnapshot& snapshot, std::uint64_t symbol, std::optional<std::string_view> name,
                          std::optional<std::string_view> init) noexcept;

// The ascending symbol positions for which local_matches_filter holds.
std::vector<std::uint64_t> find_matching_locals(const PluginSnapshot& snapshot, std::optional<std::string_view> name,
                                                std::optional<std::string_view> init);

}  // namespace orvane::server::plugins::query
