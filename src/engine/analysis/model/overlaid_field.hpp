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
// map probes it by address, not by key. A layer built over a shared map can also add keys
// (`insert_or_assign`): they sit in a map of their own, walked after the base map's, and the
// overlay keys their entries the same way. That walk order is no copy's, so only an unordered
// map takes keys so (its walk order is no contract). Removing keys goes through `write()`,
// which first folds the added keys and the overlay into this store's own copy of the map, so
// the entries then sit as a copy changed in place would hold them.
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
    // At `at` of the base map (`in_base`, which `base_end` ends) or of the added map `added`.
    iterator(typename Map::const_iterator at, bool in_base, typename Map::const_iterator base_end, const Map* added,
             const Overlay* overlay)
        : at_(at), base_end_(base_end), added_(added), overlay_(overlay), in_base_(in_base) {
      step_past_base();
    }
    reference operator*() const { return entry(at_->first, value()); }
    pointer operator->() const { return pointer{**this}; }
    iterator& operator++() {
      ++at_;
      step_past_base();
      return *this;
    }
    iterator operator++(int) {
      iterator was = *this;
      ++*this;
      return was;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.in_base_ == b.in_base_ && a.at_ == b.at_; }

   private:
    // The base map's end is the added map's start.
    void step_past_base() {
      if (in_base_ && at_ == base_end_) {
        in_base_ = false;
        at_ = added_->begin();
      }
    }
    const mapped_type& value() const {
      if (overlay_) {
        if (const auto own = overlay_->find(&*at_); own != overlay_->end()) return own->second;
      }
      return at_->second;
    }
    typename Map::const_iterator at_{};
    typename Map::const_iterator base_end_{};
    const Map* added_ = nullptr;
    const Overlay* overlay_ = nullptr;
    bool in_base_ = false;
  };

  OverlaidField() = default;
  OverlaidField(Map value) : base_(std::move(value)) {}
  OverlaidField& operator=(Map value) {
    base_ = std::move(value);
    added_ = SharedField<Map>();
    overlay_ = SharedField<Overlay>();
    return *this;
  }

  bool empty() const noexcept { return base_.empty() && added_.empty(); }
  std::size_t size() const noexcept { return base_.size() + added_.size(); }
  iterator begin() const {
    const Map& base = base_.get();
    return iterator(base.begin(), true, base.end(), &added_.get(), own_values());
  }
  iterator end() const {
    const Map& added = added_.get();
    return iterator(added.end(), false, added.end(), &added, nullptr);
  }
  template <class K>
  iterator find(const K& key) const {
    const Map& base = base_.get();
    const Map& added = added_.get();
    if (const auto at = base.find(key); at != base.end()) return iterator(at, true, base.end(), &added, own_values());
    return iterator(added.empty() ? added.end() : added.find(key), false, added.end(), &added, own_values());
  }
  template <class K>
  bool contains(const K& key) const {
    return base_.contains(key) || (!added_.empty() && added_.contains(key));
  }
  // The value of `key`, or nullptr.
  template <class K>
  const mapped_type* lookup(const K& key) const {
    const auto* at = entry_of(key);
    if (at == nullptr) return nullptr;
    if (const Overlay* own = own_values()) {
      if (const auto changed = own->find(at); changed != own->end()) return &changed->second;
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
    const base_entry* at = entry_of(key);
    if (at == nullptr) return nullptr;
    if (overlay_.contains(at)) return &overlay_.write().find(at)->second;
    // An overlay grown past a share of the map is folded, so walks seldom find an entry in it.
    if (overlay_.size() >= FOLD_FLOOR + size() / FOLD_SHARE) return &write().find(key)->second;
    return &overlay_.write().emplace(at, at->second).first->second;
  }

  // Sets the value of `key`, adding the key when the map lacks it: the shared base is left as
  // it is, so a layer that adds a few keys to a large map copies none of it.
  template <class K, class V>
  void insert_or_assign(K&& key, V&& value) {
    static_assert(requires { typename Map::hasher; }, "an ordered map's walk would lose its key order");
    // A key the base lacks goes straight into this store's own added map, as the steps below
    // would put it, with one probe of that map instead of a lookup and then an insert; a key
    // it holds already takes the overlay as below (the value is untouched when none is added).
    if (overlay_.empty() && added_.holders() <= 1 && !base_.contains(key)) {
      if (added_.write().try_emplace(key, std::forward<V>(value)).second) return;
    }
    if (mapped_type* own = replace(key)) {
      *own = std::forward<V>(value);
      return;
    }
    // The overlay may key entries of the added map: a shared one is not copied under it.
    if (!overlay_.empty() && added_.holders() > 1) {
      write().insert_or_assign(std::forward<K>(key), std::forward<V>(value));
      return;
    }
    added_.write().insert_or_assign(std::forward<K>(key), std::forward<V>(value));
  }

  // The whole map for changing: the added keys and the overlay folded into this store's own
  // copy first.
  Map& write() {
    if (overlay_.empty() && added_.empty()) return base_.write();
    // The overlay's entries are the base and added maps': kept alive while a copy is made.
    const SharedField<Map> held = base_.holders() == 1 ? SharedField<Map>() : base_;
    const SharedField<Map> added = std::exchange(added_, SharedField<Map>());
    Map& own = base_.write();
    for (const auto& [key, value] : added.get()) own.insert_or_assign(key, value);
    for (const auto& [changed, value] : overlay_.get()) own.find(changed->first)->second = value;
    overlay_ = SharedField<Overlay>();
    return own;
  }

  // The base map alone: the map as readers see it while no key was added and the overlay is empty.
  const Map& base() const noexcept { return base_.get(); }

  // The map as readers see it, as one plain map.
  Map to_map() const {
    Map out = base_.get();
    for (const auto& [key, value] : added_.get()) out.insert_or_assign(key, value);
    for (const auto& [changed, value] : overlay_.get()) out.find(changed->first)->second = value;
    return out;
  }

  // How many stores hold the base map, how many values the overlay holds and how many keys
  // were added to the base (for tests and the encoder).
  long holders() const noexcept { return base_.holders(); }
  std::size_t overlaid() const noexcept { return overlay_.size(); }
  std::size_t added() const noexcept { return added_.size(); }

  friend bool operator==(const OverlaidField& a, const OverlaidField& b) {
    if (a.overlay_.empty() && b.overlay_.empty() && a.added_.empty() && b.added_.empty()) return a.base_ == b.base_;
    return a.to_map() == b.to_map();
  }

 private:
  static constexpr std::size_t FOLD_FLOOR = 64;
  static constexpr std::size_t FOLD_SHARE = 8;

  const Overlay* own_values() const noexcept { return overlay_.empty() ? nullptr : &overlay_.get(); }

  // The entry of `key` in the base map or else the added one; nullptr when neither has it.
  template <class K>
  const base_entry* entry_of(const K& key) const {
    if (const Map& base = base_.get(); !base.empty()) {
      if (const auto at = base.find(key); at != base.end()) return &*at;
    }
    if (const Map& added = added_.get(); !added.empty()) {
      if (const auto at = added.find(key); at != added.end()) return &*at;
    }
    return nullptr;
  }

  SharedField<Map> base_;
  // Keys the base map lacks, this store's (or its copies'); never changed while shared.
  SharedField<Map> added_;
  SharedField<Overlay> overlay_;
};

}  // namespace orvane::engine::analysis::model
