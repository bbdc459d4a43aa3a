// Whether a scanned record could name a given global: the test that keeps a rename patch of
// the workspace layer to globals no other declaration reaches.
#pragma once

#include <string_view>

#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/scan_callback.hpp"
#include "engine/annotations/self_fields.hpp"

namespace orvane::engine::pre_globals::workspace {

// True when any text of the record (its names, paths, value kinds, types, documentation and
// working facts) contains `name`. Containment rather than equality: a longer text that holds
// the name counts too, so the answer errs only towards "mentions".
bool global_mentions_name(const annotations::ExternalGlobal& global, std::string_view name);

// The same for a class declaration (its name, parents, fields and their types) and an alias.
bool class_mentions_name(const annotations::ClassDeclaration& declaration, std::string_view name);
bool alias_mentions_name(const annotations::AliasDeclaration& alias, std::string_view name);
// And for the event, callback and self-field records the layer's later steps read.
bool event_mentions_name(const annotations::EventDeclaration& event, std::string_view name);
bool registration_mentions_name(const annotations::EventRegistration& registration, std::string_view name);
bool event_table_mentions_name(const annotations::EventTable& table, std::string_view name);
bool self_field_mentions_name(const annotations::DiscoveredSelfField& field, std::string_view name);

}  // namespace orvane::engine::pre_globals::workspace
