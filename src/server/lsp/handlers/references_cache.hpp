// The workspace-wide key of a references search and the server's cache of disk results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/analysis/queries/references.hpp"
#include "server/lsp/positions.hpp"

namespace orvane::server::lsp {

struct ServerState;

// A target whose id addresses the shared store, so it names the same thing in every file.
struct ReferenceKey {
  engine::analysis::queries::ReferenceTarget target;
  bool include_declaration = false;
  bool for_rename = false;
  friend bool operator==(const ReferenceKey&, const ReferenceKey&) = default;
};

struct ReferenceKeyHash {
  std::size_t operator()(const ReferenceKey& key) const noexcept;
};

struct Location {
  std::string uri;
  Range range;
  friend bool operator==(const Location&, const Location&) = default;
};
void to_json(nlohmann::json& j, const Location& location);

// The disk files' part of one key's answer.
struct KeyReferences {
  // One entry per file with at least one reference, in search order.
  std::vector<std::pair<std::string, std::vector<Location>>> hits;
  // Files whose analysis failed while their text could hold the name.
  std::vector<std::string> unsearched;
};

inline constexpr std::size_t kMaxCachedReferenceKeys = 4096;

// Used from the main loop; the mutex is taken for a lookup or an insert, never across a search.
class ReferencesCache {
 public:
  ReferencesCache() = default;
  // A copy or move starts empty: cached answers belong to the state they were made for.
  ReferencesCache(const ReferencesCache&) {}
  ReferencesCache& operator=(const ReferencesCache&) { return *this; }

  std::mutex& mutex() { return mutex_; }
  // Callers hold the mutex. A moved generation empties the map first (a miss).
  std::shared_ptr<const KeyReferences> get(const ReferenceKey& key, std::uint64_t generation);
  // Callers hold the mutex. Empties the map first when the generation moved or it is full.
  std::shared_ptr<const KeyReferences> insert(ReferenceKey key, KeyReferences value, std::uint64_t generation);
  void clear();
  std::size_t size() const { return entries_.size(); }

 private:
  void restamp(std::uint64_t generation);

  std::mutex mutex_;
  std::unordered_map<ReferenceKey, std::shared_ptr<const KeyReferences>, ReferenceKeyHash> entries_;
  std::uint64_t stamp_ = 0;
};

// Empties the state's cache under its lock.
void clear_references_cache(ServerState& state);

}  // namespace orvane::server::lsp
