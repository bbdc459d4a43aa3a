// OpenSet: a small open-addressed set of keys (borrowed names, plain ids) for seen tests.
#pragma once

#include <bit>
#include <cstddef>
#include <vector>

namespace orvane::core {

// Linear probing over a power-of-two table, grown at half full; `Hash` spreads keys over
// its low bits. It only inserts and asks: the walks and rules that test each of many keys
// once whether it was met before paid an allocation per key in a node-based set.
template <class Key, class Hash>
class OpenSet {
 public:
  // Room for `count` keys without growing.
  void reserve(std::size_t count) {
    if (count * 2 > slots_.size()) rehash(std::bit_ceil(count * 2));
  }

  bool contains(const Key& key) const {
    if (size_ == 0) return false;
    for (std::size_t i = slot_of(key);; i = (i + 1) & mask()) {
      const Slot& s = slots_[i];
      if (!s.used) return false;
      if (s.key == key) return true;
    }
  }

  // True when the key was not there before.
  bool insert(const Key& key) {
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
    Key key{};
    bool used = false;
  };

  std::size_t mask() const noexcept { return slots_.size() - 1; }
  std::size_t slot_of(const Key& key) const { return Hash()(key) & mask(); }

  void rehash(std::size_t slots) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(slots, Slot{});
    size_ = 0;
    for (const Slot& s : old)
      if (s.used) insert(s.key);
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace orvane::core
