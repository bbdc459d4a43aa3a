// What callers add to a store after it is built: declared events, callback registries, callback
// event argument positions, and the stub generator's strip of untyped shadowing fields.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/scan_callback.hpp"
#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::pre_globals {

// Registers each declared event (a later one of the same type and name wins) and makes every
// event type name an alias of `string` unless an alias of that name exists. A declaration
// without an event name registers nothing.
void add_event_types(analysis::model::PreResolvedGlobals& store,
                     std::span<const annotations::EventDeclaration> declarations);

// The event names each registry accepts (joined over its registrations), and whether that set
// is known to be complete: only when every registration is complete and lists the same set.
// Nothing is written without registrations.
void add_callback_registries(analysis::model::PreResolvedGlobals& store,
                             std::span<const annotations::EventRegistration> registrations,
                             std::span<const annotations::EventTable> event_lists);

// Function (or member) name -> the 1-based argument that names the callback event; later wins.
void add_callback_event_args(analysis::model::PreResolvedGlobals& store,
                             std::span<const annotations::ExternalGlobal> globals);

// Removes untyped fields that hide a typed field of a plain-data parent table; gives the
// removed (class name or "", field name) pairs, sorted.
std::vector<std::pair<std::string, std::string>> strip_untyped_shadowing_fields(
    analysis::model::PreResolvedGlobals& store);

}  // namespace orvane::engine::pre_globals
