// LocalNameTable: the function-body walk's names, each given a dense id, found through a flat probed table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text_equal.hpp"
#include "engine/annotations/scan_names.hpp"

namespace orvane::engine::annotations {

// The walk looks a name up for nearly every declaration and reassignment it reads, and a later
// ask looks one up again: a power of two of slots, at most half full, each slot the name (a view
// into the tree's text), its hash and its id. Ids count from 0 in the order names were added.
class LocalNameTable {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  // The name's id, or kNone.
  std::uint32_t find(std::string_view name) const {
    if (size_ == 0) return kNone;
    const std::uint64_t hash = NameHash{}(name);
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.id == kNone) return kNone;
      if (slot.hash == hash && core::same_text(slot.name, name)) return slot.id;
    }
  }
  // The same, giving a name not seen yet the next id.
  std::uint32_t find_or_add(std::string_view name) {
    if ((size_ + 1) * 2 > slots_.size()) grow();
    const std::uint64_t hash = NameHash{}(name);
    std::size_t i = hash & mask_;
    for (;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.id == kNone) break;
      if (slot.hash == hash && core::same_text(slot.name, name)) return slot.id;
    }
    const auto id = static_cast<std::uint32_t>(size_++);
    slots_[i] = Slot{name, hash, id};
    return id;
  }
  std::size_t size() const { return size_; }

 private:
  struct Slot {
    std::string_view name;
    std::uint64_t hash = 0;
    std::uint32_t id = kNone;
  };
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.id == kNone) continue;
      std::size_t i = slot.hash & mask_;
      while (slots_[i].id != kNone) i = (i + 1) & mask_;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};

}  // namespace orvane::engine::annotations
