// The event declarations of the store a file was analysed against, for a plug-in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/event_payload.hpp"
#include "server/plugins/query/plugin_snapshot.hpp"

namespace orvane::server::plugins::query {

struct PluginEventDecl {
  std::string type_name;
  std::string event_name;
  std::vector<engine::annotations::EventPayloadParam> params;
  // The declaring file's path and the declaration's range, when the store recorded them.
  std::optional<std::string> source;
  std::optional<model::TextRange> range;
};

// Every event of the store (of type `type_name` when given), sorted by type name, then event
// name, byte by byte.
std::vector<PluginEventDecl> query_event_declarations(const PluginSnapshot& snapshot,
                                                      std::optional<std::string_view> type_name);

}  // namespace orvane::server::plugins::query
