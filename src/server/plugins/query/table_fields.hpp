// The fields of a table constructor as a plug-in sees them: name, range and a value class.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/plugins/query/plugin_snapshot.hpp"

namespace orvane::server::plugins::query {

struct TableFieldDescription {
  std::string name;
  model::TextRange range;
  // "nil", "function", "table", "number", "string", "boolean" or "expr".
  std::string_view value_kind;
};

// One entry per field of the constructed table at `expr`, in the field map's order; empty
// when `expr` is no table constructor of the file.
std::vector<TableFieldDescription> describe_table_fields(const PluginSnapshot& snapshot, std::uint64_t expr);

}  // namespace orvane::server::plugins::query
