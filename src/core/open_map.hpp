// OpenMap: a small open-addressed map from plain keys to plain values, only added to and asked.
#pragma once

#include <bit>
#include <cstddef>
#include <utility>
#include <vector>

namespace orvane::core {

// Linear probing over a power-of-two table, grown at half full; `Hash` spreads keys over
// its low bits. A node-based map paid an allocation per key where many keys are each
// added once and asked often.
template <class Key, class Value, class Hash>
class OpenMap {
 public:
  // Room for `count` keys without growing.
  void reserve(std::size_t count) {
    if (count * 2 > slots_.size()) rehash(std::bit_ceil(count * 2));
  }

  const Value* find(const Key& key) const {
    if (size_ == 0) return nullptr;
    for (std::size_t i = slot_of(key);; i = (i + 1) & mask()) {
      const Slot& s = slots_[i];
      if (!s.used) return nullptr;
      if (s.key == key) return &s.value;
    }
  }

  bool contains(const Key& key) const { return find(key) != nullptr; }

  // The key's value, added as `fresh` when the key was not there; and whether it was added.
  // The reference holds until the next insert.
  std::pair<Value&, bool> insert(const Key& key, const Value& fresh = Value{}) {
    if ((size_ + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
    for (std::size_t i = slot_of(key);; i = (i + 1) & mask()) {
      Slot& s = slots_[i];
      if (!s.used) {
        s = Slot{key, fresh, true};
        ++size_;
        return {s.value, true};
      }
      if (s.key == key) return {s.value, false};
    }
  }

  std::size_t size() const noexcept { return size_; }

 private:
  struct Slot {
    Key key{};
    [[no_unique_address]] Value value{};
    bool used = false;
  };

  std::size_t mask() const noexcept { return slots_.size() - 1; }
  std::size_t slot_of(const Key& key) const { return Hash()(key) & mask(); }

  void rehash(std::size_t slots) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(slots, Slot{});
    size_ = 0;
    for (const Slot& s : old)
      if (s.used) insert(s.key, s.value);
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace orvane::core
