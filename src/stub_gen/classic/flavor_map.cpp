// The flavor map from the per-flavor name lists, and its masks written into scanned globals.
#include "stub_gen/classic/flavor_map.hpp"

#include <string_view>
#include <unordered_map>

#include "platform/log.hpp"

namespace orvane::stub_gen {

namespace {

// The map key of a scanned global, or false for the kinds the map never names.
bool flavor_key_of(const engine::annotations::ExternalGlobal& global, std::string& key) {
  using engine::annotations::GlobalKindIndex;
  switch (global.kind.kind()) {
    case GlobalKindIndex::Function:
    case GlobalKindIndex::Table:
    case GlobalKindIndex::Value:
      key.assign(global.name.view());
      return true;
    case GlobalKindIndex::Method: {
      // ':' and '.' members share one key: the resource lists spell both with dots.
      const auto* method = global.kind.as<engine::annotations::global_kind::Method>();
      key.assign(global.name.view());
      for (const std::string& part : method->owner_path) key.append(".").append(part);
      key.append(".").append(method->name.view());
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// The sets are ordered, so one merge walk over all of them visits each name once, in
// ascending order, and the map is filled at its end.
FlavorMap build_flavor_map(const std::vector<FlavorEntry>& entries) {
  struct Cursor {
    NameSet::const_iterator at;
    NameSet::const_iterator end;
    core::FlavorSet flavor;
    bool primary;
  };
  std::vector<Cursor> cursors;
  cursors.reserve(entries.size() * 2);
  for (const FlavorEntry& entry : entries) {
    cursors.push_back({entry.primary.begin(), entry.primary.end(), entry.flavor, true});
    cursors.push_back({entry.secondary.begin(), entry.secondary.end(), entry.flavor, false});
  }
  FlavorMap map;
  while (true) {
    const std::string* least = nullptr;
    for (const Cursor& cursor : cursors) {
      if (cursor.at != cursor.end && (least == nullptr || *cursor.at < *least)) least = &*cursor.at;
    }
    if (least == nullptr) break;
    const std::string& name = *least;  // the borrowed sets outlive the walk
    core::FlavorSet mask;
    bool candidate = false;
    for (Cursor& cursor : cursors) {
      if (cursor.at == cursor.end || *cursor.at != name) continue;
      mask |= cursor.flavor;
      candidate = candidate || cursor.primary;
      ++cursor.at;
    }
    // A name only the secondary sets hold is no candidate, whatever its bits.
    if (candidate && mask != core::FlavorSet::all()) map.emplace_hint(map.end(), name, mask);
  }
  return map;
}

void apply_flavor_bitmask(std::vector<engine::annotations::ExternalGlobal>& globals, const FlavorMap& flavor_map) {
  if (flavor_map.empty()) return;
  // One hash lookup per global: the ordered map's string compares cost several times more.
  std::unordered_map<std::string_view, core::FlavorSet> index;
  index.reserve(flavor_map.size());
  for (const auto& [name, flavors] : flavor_map) index.emplace(name, flavors);
  std::size_t hits = 0;
  std::string key;
  for (engine::annotations::ExternalGlobal& global : globals) {
    if (!flavor_key_of(global, key)) continue;
    const auto found = index.find(key);
    if (found == index.end()) continue;
    global.flavors = found->second;
    ++hits;
  }
  platform::log_info(STUB_GEN_CLASSIC_LOG_TARGET, "  Flavor bitmask applied to {} / {} globals", hits, globals.size());
}

}  // namespace orvane::stub_gen
