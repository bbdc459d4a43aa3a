// The flavor bits of the globals that not every flavor has, and their application to
// the scanned globals.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/flavor.hpp"
#include "engine/annotations/external_global.hpp"
#include "stub_gen/lua_file_walk.hpp"

namespace orvane::stub_gen {

inline constexpr std::string_view STUB_GEN_CLASSIC_LOG_TARGET = "orvane_stub_gen::stub_gen::classic";

// Global name or dotted path to its flavor bits (never none, never all).
using FlavorMap = std::map<std::string, core::FlavorSet, std::less<>>;

// One flavor's names; the sets are borrowed from the caller.
struct FlavorEntry {
  const NameSet& primary;
  core::FlavorSet flavor;
  const NameSet& secondary;
};

FlavorMap build_flavor_map(const std::vector<FlavorEntry>& entries);

// Sets the flavor bits of every scanned global that the map names; an empty map changes nothing.
void apply_flavor_bitmask(std::vector<engine::annotations::ExternalGlobal>& globals, const FlavorMap& flavor_map);

}  // namespace orvane::stub_gen
