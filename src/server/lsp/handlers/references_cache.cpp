// The references cache: stamped with the workspace generation it was last emptied in.
#include "server/lsp/handlers/references_cache.hpp"

#include <functional>

#include "server/lsp/main_loop/state.hpp"

namespace orvane::server::lsp {

// Keeps the results of reference searches by key, for one workspace generation at a time. Both get
// and insert compare the caller's generation with stamp_, and on a mismatch restamp drops the
// whole map, so entries of two generations never sit side by side. Results are handed out as
// shared pointers to const, so a holder keeps its result after the map is emptied.
std::size_t ReferenceKeyHash::operator()(const ReferenceKey& key) const noexcept {
  const auto* symbol = key.target.as_symbol();
  const std::uint64_t id = symbol ? symbol->symbol.value() : key.target.as_member()->table.value();
  std::size_t h = std::hash<std::string>{}(key.target.name());
  auto mix = [&h](std::uint64_t v) { h ^= std::hash<std::uint64_t>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(id);
  // A symbol with id 7 and a member of table 7 can share a name; the 1 or 2 lets their hashes
  // differ.
  mix(symbol ? 1 : 2);
  mix((key.include_declaration ? 1 : 0) | (key.for_rename ? 2 : 0));
  return h;
}

void to_json(nlohmann::json& j, const Location& location) {
  j = nlohmann::json{{"uri", location.uri}, {"range", location.range}};
}

void ReferencesCache::restamp(std::uint64_t generation) {
  entries_.clear();
  stamp_ = generation;
}

std::shared_ptr<const KeyReferences> ReferencesCache::get(const ReferenceKey& key, std::uint64_t generation) {
  if (stamp_ != generation) {
    restamp(generation);
    return nullptr;
  }
  const auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : it->second;
}

std::shared_ptr<const KeyReferences> ReferencesCache::insert(ReferenceKey key, KeyReferences value,
                                                             std::uint64_t generation) {
  // Runs before the insert so that the new entry survives. A full map is emptied whole, even when
  // the key is already in it.
  if (stamp_ != generation || entries_.size() >= kMaxCachedReferenceKeys) restamp(generation);
  auto shared = std::make_shared<const KeyReferences>(std::move(value));
  entries_.insert_or_assign(std::move(key), shared);
  return shared;
}

// Leaves stamp_ alone, so the same generation can fill the map again.
void ReferencesCache::clear() { entries_.clear(); }

void clear_references_cache(ServerState& state) {
  std::lock_guard lock(state.references_cache.mutex());
  state.references_cache.clear();
}

}  // namespace orvane::server::lsp
