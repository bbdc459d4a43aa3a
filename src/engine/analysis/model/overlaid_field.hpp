// OverlaidField: a store map that copies of the store share whole, each copy changing single
// values in a small overlay of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "engine/analysis/model/shared_field.hpp"

namespace orvane::engine::analysis::model {

// For the maps a patch changes only a few values of (a moved record's positions): the copy
// shares the map as a `SharedField` does, and the patch copies just the entries it changes
// into the overlay instead of the whole map. The keys and their order are the base map's; a
// read takes the overlay's value where it has one. The overlay is keyed by the base map's
// entry (the base is never changed while shared, so its entries stay put), so a walk over the
// map probes it by address, not by key. Adding or removing keys goes through `write()`, which
// first folds the overlay into this store's own copy of the map, so the entries then sit as a
// copy changed in place would hold them.
template <class Map>
class OverlaidField {
  using base_entry = typename Map::value_type;
  struct EntryHash {
    std::size_t operator()(const base_entry* entry) const noexcept {
      return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(entry) >> 4) * 0x9E3779B97F4A7C15ULL >> 20);
    }
  };

 public:
  using value_type = Map;
  using key_type = typename Map::key_type;
  using mapped_type = typename Map::mapped_type;
  // The changed values, by the base map's entry.
  using Overlay = std::unordered_map<const base_entry*, mapped_type, EntryHash>;
  // An entry as readers see it.
  using entry = std::pair<const key_type&, const mapped_type&>;

  // Walks the base map's entries, each with the overlay's value where it has one.
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = entry;
    using difference_type = std::ptrdiff_t;
    using reference = entry;
    struct pointer {
      entry value;
      const entry* operator->() const noexcept { return &value; }
    };

    iterator() = default;
    iterator(typename Map::const_iterator at, const Overlay* overlay) : at_(at), overlay_(overlay) {}
    reference operator*() const { return entry(at_->first, value()); }
    pointer operator->() const { return pointer{**this}; }
    iterator& operator++() {
      ++at_;
      return *this;
    }
    iterator operator++(int) {
      iterator was = *this;
      ++at_;
      return was;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.at_ == b.at_; }

   private:
    const mapped_type& value() const {
      if (overlay_) {
        if (const auto own = overlay_->find(&*at_); own != overlay_->end()) return own->second;
      }
      return at_->second;
    }
    typename Map::const_iterator at_{};
    const Overlay* overlay_ = nullptr;
  };

  OverlaidField() = default;
  OverlaidField(Map value) : base_(std::move(value)) {}
  OverlaidField& operator=(Map value) {
    base_ = std::move(value);
    overlay_ = SharedField<Overlay>();
    return *this;
  }

  bool empty() const noexcept { return base_.empty(); }
  std::size_t size() const noexcept { return base_.size(); }
  iterator begin() const { return iterator(base_.get().begin(), own_values()); }
  iterator end() const { return iterator(base_.get().end(), nullptr); }
  template <class K>
  iterator find(const K& key) const {
    return iterator(base_.get().find(key), own_values());
  }
  template <class K>
  bool contains(const K& key) const {
    return base_.contains(key);
  }
  // The value of `key`, or nullptr.
  template <class K>
  const mapped_type* lookup(const K& key) const {
    const Map& base = base_.get();
    if (base.empty()) return nullptr;
    const auto at = base.find(key);
    if (at == base.end()) return nullptr;
    if (const Overlay* own = own_values()) {
      if (const auto changed = own->find(&*at); changed != own->end()) return &changed->second;
    }
    return &at->second;
  }
  template <class K>
  const mapped_type& at(const K& key) const {
    if (const mapped_type* value = lookup(key)) return *value;
    throw std::out_of_range("OverlaidField::at: no such key");
  }

  // The value of `key` for changing, this store's own (taken into the overlay first); nullptr
  // when the map lacks the key.
  template <class K>
  mapped_type* replace(const K& key) {
    const Map& base = base_.get();
    const auto at = base.find(key);
    if (at == base.end()) return nullptr;
    if (overlay_.contains(&*at)) return &overlay_.write().find(&*at)->second;
    // An overlay grown past a share of the map is folded, so walks seldom find an entry in it.
    if (overlay_.size() >= FOLD_FLOOR + base.size() / FOLD_SHARE) return &write().find(key)->second;
    return &overlay_.write().emplace(&*at, at->second).first->second;
  }

  // The whole map for changing: the overlay folded into this store's own copy first.
  Map& write() {
    if (overlay_.empty()) return base_.write();
    // The overlay's entries are the base map's: kept alive while a copy of it is made.
    const SharedField<Map> held = base_.holders() == 1 ? SharedField<Map>() : base_;
    Map& own = base_.write();
    for (const auto& [changed, value] : overlay_.get()) own.find(changed->first)->second = value;
    overlay_ = SharedField<Overlay>();
    return own;
  }

  // The base map alone: the map as readers see it while the overlay is empty.
  const Map& base() const noexcept { return base_.get(); }

  // The map as readers see it, as one plain map.
  Map to_map() const {
    Map out = base_.get();
    for (const auto& [changed, value] : overlay_.get()) out.find(changed->first)->second = value;
    return out;
  }

  // How many stores hold the base map, and how many values the overlay holds (for tests).
  long holders() const noexcept { return base_.holders(); }
  std::size_t overlaid() const noexcept { return overlay_.size(); }

  friend bool operator==(const OverlaidField& a, const OverlaidField& b) {
    if (a.overlay_.empty() && b.overlay_.empty()) return a.base_ == b.base_;
    return a.to_map() == b.to_map();
  }

 private:
  static constexpr std::size_t FOLD_FLOOR = 64;
  static constexpr std::size_t FOLD_SHARE = 8;

  const Overlay* own_values() const noexcept { return overlay_.empty() ? nullptr : &overlay_.get(); }

  SharedField<Map> base_;
  SharedField<Overlay> overlay_;
};

}  // namespace orvane::engine::analysis::model
