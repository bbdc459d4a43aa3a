// A set of borrowed (text, text) pairs in one open-addressed slot array, for a pass that only
// inserts and asks: a node set made and freed one allocation per pair.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/ids.hpp"
#include "core/text_equal.hpp"
#include "core/text_hash.hpp"

namespace orvane::engine::pre_globals::workspace {

// The texts are borrowed: they must outlive the set. Never erased from, so a probe ends at the
// first empty slot.
class TextPairSet {
 public:
  bool empty() const noexcept { return size_ == 0; }
  std::size_t size() const noexcept { return size_; }

  // Room for `count` pairs without growing.
  void reserve(std::size_t count) {
    if (count * 4 > slots_.size() * 3) rehash(std::bit_ceil(count + count / 3 + 1));
  }

  // True when the pair was not there before.
  bool insert(std::string_view first, std::string_view second) {
    if ((size_ + 1) * 4 > slots_.size() * 3) rehash(slots_.empty() ? 16 : slots_.size() * 2);
    const std::uint32_t tag = tag_of(first, second);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.tag == 0) {
        slot = Slot{first.data(), second.data(), static_cast<std::uint32_t>(first.size()),
                    static_cast<std::uint32_t>(second.size()), tag};
        ++size_;
        return true;
      }
      if (slot.tag == tag && slot.holds(first, second)) return false;
    }
  }

  bool contains(std::string_view first, std::string_view second) const {
    if (slots_.empty()) return false;
    const std::uint32_t tag = tag_of(first, second);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.tag == 0) return false;
      if (slot.tag == tag && slot.holds(first, second)) return true;
    }
  }

 private:
  struct Slot {
    const char* first = nullptr;
    const char* second = nullptr;
    std::uint32_t first_size = 0;
    std::uint32_t second_size = 0;
    std::uint32_t tag = 0;  // 0 marks an empty slot

    bool holds(std::string_view a, std::string_view b) const noexcept {
      return core::same_text(std::string_view(first, first_size), a) &&
             core::same_text(std::string_view(second, second_size), b);
    }
  };

  // The pair's hash with the top bit set, so never 0; a slot array stays below 2^31 slots,
  // so the probe start reads only the low bits.
  static std::uint32_t tag_of(std::string_view first, std::string_view second) noexcept {
    const std::size_t h = core::hash_id_pair(core::text_hash(first), core::text_hash(second));
    return static_cast<std::uint32_t>(h ^ (h >> 32)) | 0x80000000u;
  }

  void rehash(std::size_t capacity) {
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    const std::size_t mask = capacity - 1;
    for (const Slot& slot : old) {
      if (slot.tag == 0) continue;
      std::size_t i = slot.tag & mask;
      while (slots_[i].tag != 0) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace orvane::engine::pre_globals::workspace
