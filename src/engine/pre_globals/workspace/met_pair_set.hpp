// MetPairSet: the (owner, member) text pairs the member runs have met, only added to and asked.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/text_equal.hpp"
#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::pre_globals::workspace {

// A met (owner, member) pair with its hash: the set's growth re-places pairs without hashing
// their texts again, and a probe compares texts only on equal hashes.
struct HashedNamePair {
  NamePair texts;
  std::size_t hash = 0;
  bool operator==(const HashedNamePair& other) const noexcept {
    return hash == other.hash && core::same_text(texts.first, other.texts.first) &&
           core::same_text(texts.second, other.texts.second);
  }
};
inline HashedNamePair hashed_name_pair(std::string_view owner, std::string_view member) {
  const NamePair texts{owner, member};
  return HashedNamePair{texts, TextPairHash{}(texts)};
}

// Linear probing over a power-of-two array of 8-byte slots, grown at half full; the pairs
// themselves sit in insertion order beside it. A slot holding the whole pair made the array,
// sized for every located member, six times larger: filling it and probing it at random
// missed the cache for most members.
class MetPairSet {
 public:
  // Room for `count` pairs without growing.
  void reserve(std::size_t count) {
    if (count * 2 > slots_.size()) rehash(std::bit_ceil(count * 2));
    pairs_.reserve(count);
  }

  bool contains(const HashedNamePair& pair) const {
    if (pairs_.empty()) return false;
    const std::uint32_t tag = tag_of(pair.hash);
    for (std::size_t i = pair.hash & mask();; i = (i + 1) & mask()) {
      const Slot s = slots_[i];
      if (s.place == 0) return false;
      if (s.tag == tag && pairs_[s.place - 1] == pair) return true;
    }
  }

  // True when the pair was not there before.
  bool insert(const HashedNamePair& pair) {
    if ((pairs_.size() + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
    const std::uint32_t tag = tag_of(pair.hash);
    for (std::size_t i = pair.hash & mask();; i = (i + 1) & mask()) {
      Slot& s = slots_[i];
      if (s.place == 0) {
        pairs_.push_back(pair);
        s = Slot{tag, static_cast<std::uint32_t>(pairs_.size())};
        return true;
      }
      if (s.tag == tag && pairs_[s.place - 1] == pair) return false;
    }
  }

  std::size_t size() const noexcept { return pairs_.size(); }

 private:
  // The pair's place in `pairs_` plus one (0 for an empty slot) and the hash's upper half, so
  // a probe reads a pair only when the halves agree.
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t place = 0;
  };

  static std::uint32_t tag_of(std::size_t hash) noexcept { return static_cast<std::uint32_t>(hash >> 32); }
  std::size_t mask() const noexcept { return slots_.size() - 1; }

  void rehash(std::size_t slots) {
    slots_.assign(slots, Slot{});
    for (std::size_t p = 0; p < pairs_.size(); ++p) {
      std::size_t i = pairs_[p].hash & mask();
      while (slots_[i].place != 0) i = (i + 1) & mask();
      slots_[i] = Slot{tag_of(pairs_[p].hash), static_cast<std::uint32_t>(p + 1)};
    }
  }

  std::vector<Slot> slots_;
  std::vector<HashedNamePair> pairs_;
};

}  // namespace orvane::engine::pre_globals::workspace
