// The event harvests and writer; not filled in yet, so each answers empty.
#include "stub_gen/blizzard/events.hpp"

namespace orvane::stub_gen {

NameSet parse_frame_event_alias_names(std::string_view) { return {}; }
NameSet harvest_register_event_names(const std::vector<std::filesystem::path>&) { return {}; }
std::string write_blizzard_events_stub(const ApiDocs&, const NameSet&, const NameSet&) { return {}; }

}  // namespace orvane::stub_gen
