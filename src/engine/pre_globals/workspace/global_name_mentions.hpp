// Whether a scanned record could name a given global: the test that keeps a rename patch of
// the workspace layer to globals no other declaration reaches.
#pragma once

#include <span>
#include <string_view>

#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/scan_callback.hpp"
#include "engine/annotations/self_fields.hpp"

namespace orvane::engine::pre_globals::workspace {

// True when any text of the record (its names, paths, value kinds, type names, documentation
// and working facts) contains one of `names`. Containment rather than equality: a longer text
// that holds a name counts too, so the answer errs only towards "mentions".
bool global_mentions_any(const annotations::ExternalGlobal& global, std::span<const std::string_view> names);

// The same for a class declaration (its name, parents, fields and their types) and an alias.
bool class_mentions_any(const annotations::ClassDeclaration& declaration, std::span<const std::string_view> names);
bool alias_mentions_any(const annotations::AliasDeclaration& alias, std::span<const std::string_view> names);
// And for the event, callback and self-field records the layer's later steps read.
bool event_mentions_any(const annotations::EventDeclaration& event, std::span<const std::string_view> names);
bool registration_mentions_any(const annotations::EventRegistration& registration,
                               std::span<const std::string_view> names);
bool event_table_mentions_any(const annotations::EventTable& table, std::span<const std::string_view> names);
bool self_field_mentions_any(const annotations::DiscoveredSelfField& field, std::span<const std::string_view> names);

}  // namespace orvane::engine::pre_globals::workspace
