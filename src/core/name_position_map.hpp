// NamePositionMap: an open-addressed map from borrowed names to 32-bit positions.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text_equal.hpp"
#include "core/text_hash.hpp"

namespace orvane::core {

// Linear probing over a power-of-two table grown at half full, each slot keeping its
// name's hash: one probe touches one slot, where a node-based map read a bucket and then
// a node elsewhere, a cache miss each once a walk's many names outgrow the cache. The
// names are views whose text outlives the map. It only inserts and asks, and is never
// walked, so its order is never seen.
class NamePositionMap {
 public:
  // The position held for `name`, else null.
  std::uint32_t* find(std::string_view name) {
    return const_cast<std::uint32_t*>(std::as_const(*this).find(name));
  }
  const std::uint32_t* find(std::string_view name) const {
    if (size_ == 0) return nullptr;
    const Slot& s = slots_[probe(name, text_hash(name))];
    return s.used != 0 ? &s.position : nullptr;
  }

  // The position held for `name`, made `absent` first when the name is new.
  std::uint32_t& try_emplace(std::string_view name, std::uint32_t absent) {
    if ((size_ + 1) * 2 > slots_.size()) grow();
    const std::size_t h = text_hash(name);
    Slot& s = slots_[probe(name, h)];
    if (s.used == 0) {
      s = Slot{name.data(), static_cast<std::uint32_t>(name.size()), static_cast<std::uint32_t>(h), absent, 1};
      ++size_;
    }
    return s.position;
  }

  std::size_t size() const noexcept { return size_; }

 private:
  // 24 bytes: the view kept as pointer and 32-bit length, so more slots share a line.
  struct Slot {
    const char* data = nullptr;
    std::uint32_t size = 0;
    std::uint32_t hash = 0;
    std::uint32_t position = 0;
    std::uint32_t used = 0;
  };

  // The slot holding `name`, else the empty slot where it would go. In line in every ask:
  // the walks ask at nearly every step.
  [[gnu::always_inline]] std::size_t probe(std::string_view name, std::size_t h) const {
    const std::size_t mask = slots_.size() - 1;
    const auto tag = static_cast<std::uint32_t>(h);
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.used == 0) return i;
      if (s.hash == tag && s.size == name.size() && equal_texts_of_size(s.data, name.data(), name.size()))
        return i;
    }
  }

  [[gnu::noinline]] void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.used == 0) continue;
      // The kept 32 bits of the hash are enough to place it while the table has fewer slots.
      std::size_t i = s.hash & mask;
      while (slots_[i].used != 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  static_assert(sizeof(Slot) == 24);

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace orvane::core
