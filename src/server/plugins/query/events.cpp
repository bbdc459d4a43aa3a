// Lists the store's events in a fixed order, whatever the maps' order.
#include "server/plugins/query/events.hpp"

#include <algorithm>

namespace orvane::server::plugins::query {

namespace {

// Flattens the store's nested event maps, type to event to payload, into one list of declarations.
// The query picks one type or all of them, looks up the matching location map, and has the helper
// append one declaration per event, joining payload and location by event name. Sorting comes
// last, over the complete list. Names, parameters and paths are copied, so the result does not
// depend on the snapshot's lifetime.
void append_event_type(std::vector<PluginEventDecl>& out, const std::string& type_name,
                       const model::StringMap<model::StoreEventPayload>& events,
                       const model::StringMap<core::ExternalLocation>* locations) {
  for (const auto& [event_name, payload] : events) {
    PluginEventDecl decl{type_name, event_name, payload.params, std::nullopt, std::nullopt};
    if (locations) {
      // A type can have locations for only some of its events. Source and range are set together
      // or both stay empty.
      const auto loc = locations->find(event_name);
      if (loc != locations->end()) {
        decl.source = loc->second.path.str();
        decl.range = model::TextRange{loc->second.start, loc->second.end};
      }
    }
    out.push_back(std::move(decl));
  }
}

}  // namespace

std::vector<PluginEventDecl> query_event_declarations(const PluginSnapshot& snapshot,
                                                      std::optional<std::string_view> type_name) {
  std::vector<PluginEventDecl> found;
  const EventTypeMap& types = snapshot.event_types();
  const EventLocationMap& locations = snapshot.event_locations();
  const auto located = [&](const std::string& type) -> const model::StringMap<core::ExternalLocation>* {
    const auto it = locations.find(type);
    // A missing map and an empty one both become null, which spares the helper a lookup per event.
    return it == locations.end() || it->second.empty() ? nullptr : &it->second;
  };
  if (type_name) {
    const auto it = types.find(*type_name);
    // An unknown type name leaves the list empty; it does not fall back to all types.
    if (it != types.end()) append_event_type(found, it->first, it->second, located(it->first));
  } else {
    for (const auto& [type, events] : types) append_event_type(found, type, events, located(type));
  }
  std::stable_sort(found.begin(), found.end(), [](const PluginEventDecl& a, const PluginEventDecl& b) {
    if (a.type_name != b.type_name) return a.type_name < b.type_name;
    return a.event_name < b.event_name;
  });
  return found;
}

}  // namespace orvane::server::plugins::query
