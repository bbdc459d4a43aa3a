// The process-wide table of interned path texts.
#include "core/path_text.hpp"

#include <array>
#include <mutex>
#include <unordered_set>

#include "core/text_hash.hpp"

namespace orvane::core {

namespace {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return text_hash(text); }
};

struct TextEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

// Files are analysed on many threads at once, each interning its own path, so the table is
// split by hash and each part has its lock. A set's texts never move, so a reference to one
// stays valid while others are added.
struct Shard {
  std::mutex mutex;
  std::unordered_set<std::string, TextHash, TextEqual> texts;
};
constexpr std::size_t SHARDS = 16;

std::array<Shard, SHARDS>& shards() {
  // Never destroyed: a static destroyed at exit may still hold a path.
  static auto* table = new std::array<Shard, SHARDS>();
  return *table;
}

}  // namespace

const std::string& PathText::empty_text() noexcept {
  static const auto* empty = new std::string();
  return *empty;
}

const std::string& PathText::intern(std::string_view text) {
  if (text.empty()) return empty_text();
  const std::size_t hash = text_hash(text);
  // The high bits pick the part; the set's buckets use the low ones.
  Shard& shard = shards()[(hash >> 56) % SHARDS];
  const std::lock_guard lock(shard.mutex);
  auto it = shard.texts.find(text);
  if (it == shard.texts.end()) it = shard.texts.emplace(text).first;
  return *it;
}

}  // namespace orvane::core
