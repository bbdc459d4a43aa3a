// KeySet: a small open-addressed set of 64-bit keys for a rule's first-time tests.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvane::engine::diagnostics {

// Linear probing over a power-of-two table, grown at half full. The rules that ask once
// for each of thousands of ranges or symbols whether it was met before only insert and
// test, and a node-based set paid an allocation per key.
class KeySet {
 public:
  // Room for `count` keys without growing.
  void reserve(std::size_t count) {
    if (count * 2 > slots_.size()) rehash(std::bit_ceil(count * 2));
  }

  bool contains(std::uint64_t key) const noexcept {
    if (size_ == 0) return false;
    for (std::size_t i = slot_of(key);; i = (i + 1) & mask()) {
      const Slot& s = slots_[i];
      if (!s.used) return false;
      if (s.key == key) return true;
    }
  }

  // True when the key was not there before.
  bool insert(std::uint64_t key) {
    if ((size_ + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
    for (std::size_t i = slot_of(key);; i = (i + 1) & mask()) {
      Slot& s = slots_[i];
      if (!s.used) {
        s = Slot{key, true};
        ++size_;
        return true;
      }
      if (s.key == key) return false;
    }
  }

  std::size_t size() const noexcept { return size_; }

 private:
  struct Slot {
    std::uint64_t key = 0;
    bool used = false;
  };

  std::size_t mask() const noexcept { return slots_.size() - 1; }
  // The high bits of a multiplicative hash: keys that differ in their low bits only (ranges
  // packed as start and end, consecutive symbol ids) still spread.
  std::size_t slot_of(std::uint64_t key) const noexcept {
    return static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ull) >> shift_);
  }

  void rehash(std::size_t slots) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(slots, Slot{});
    shift_ = 64 - static_cast<unsigned>(std::countr_zero(slots));
    size_ = 0;
    for (const Slot& s : old)
      if (s.used) insert(s.key);
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
  unsigned shift_ = 64;
};

}  // namespace orvane::engine::diagnostics
