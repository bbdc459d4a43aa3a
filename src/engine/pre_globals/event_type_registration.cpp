// Declared events into a store: payloads, locations, and event type names usable as types.
#include "engine/pre_globals/post_build_registrations.hpp"

namespace orvane::engine::pre_globals {

void add_event_types(analysis::model::PreResolvedGlobals& store,
                     std::span<const annotations::EventDeclaration> declarations) {
  for (const annotations::EventDeclaration& d : declarations) {
    // Skipped before the map is touched, so a name whose declarations all lack an event gets no
    // entry here and no alias from it.
    if (!d.event) continue;
    analysis::model::StoreEventPayload payload;
    payload.params = d.payload;
    payload.text = d.description;
    payload.secret_predicates.reserve(d.secret_when.size());
    for (const annotations::SecretWhenDoc& when : d.secret_when)
      payload.secret_predicates.push_back(core::SecretPredicate{when.name, when.detail});
    // For a repeated name and event the last payload wins, while the location is replaced only
    // when the later declaration carries both an origin and a line.
    store.event_types[d.name].insert_or_assign(*d.event, std::move(payload));
    if (d.origin && d.event_line) {
      core::ExternalLocation location;
      location.path = d.origin->string();
      location.start = d.event_line->start;
      location.end = d.event_line->end;
      store.event_locations[d.name].insert_or_assign(*d.event, std::move(location));
    }
  }
  // Walks the whole map, including names stored before this call; an alias that already exists
  // keeps its type.
  for (const auto& entry : store.event_types) store.aliases.try_emplace(entry.first, core::ValueType::string());
}

}  // namespace orvane::engine::pre_globals
