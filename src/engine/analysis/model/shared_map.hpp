// SharedMap: an id-keyed copy-on-write map: a shared immutable base held by every
// store cloned from one origin, and an overlay owned by one store.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>

#include "core/ids.hpp"
#include "platform/shared_base.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::model {

template <class K, class V>
class SharedMap {
 public:
  using Map = std::unordered_map<K, V, core::IdHash>;

  SharedMap() = default;
  // The map becomes the shared base; the overlay is empty.
  static SharedMap from_map(Map map) {
    SharedMap m;
    m.base_ = platform::SharedBase<Map>::make(std::move(map));
    return m;
  }

  // The overlay's value, else the base's, else nullptr.
  const V* get(K id) const {
    if (!overlay_.empty()) {
      auto it = overlay_.find(id);
      if (it != overlay_.end()) return &it->second;
    }
    if (const Map* base = base_.get(); base && !base->empty()) {
      auto it = base->find(id);
      if (it != base->end()) return &it->second;
    }
    return nullptr;
  }

  // The overlay's value for changing; made first from a copy of the base's value
  // (or an empty value) when the overlay lacks the id.
  // One overlay search: the slot is made empty and filled from the base only when new.
  V& get_mut_copy(K id) {
    auto [it, inserted] = overlay_.try_emplace(id);
    if (inserted) {
      if (const Map* base = base_.get(); base && !base->empty()) {
        if (auto found = base->find(id); found != base->end()) it->second = found->second;
      }
    }
    return it->second;
  }

  // Visible entries: the overlay's, then the base's that the overlay does not hide.
  template <class F>
  void for_each(F&& fn) const {
    for (const auto& [id, value] : overlay_) fn(id, value);
    if (const Map* base = base_.get()) {
      for (const auto& [id, value] : *base)
        if (overlay_.empty() || !overlay_.contains(id)) fn(id, value);
    }
  }
  std::size_t size() const {
    std::size_t n = overlay_.size();
    if (const Map* base = base_.get()) {
      for (const auto& entry : *base)
        if (!overlay_.contains(entry.first)) ++n;
    }
    return n;
  }
  bool empty() const { return size() == 0; }

  // The visible entries as one plain map (the stored form).
  Map to_map() const {
    Map out;
    for_each([&](K id, const V& value) { out.emplace(id, value); });
    return out;
  }

  // With an empty base, the own entries become the shared base and the own map is left
  // empty; a non-empty base is left alone.
  void freeze_overlay() {
    if (const Map* base = base_.get(); (base && !base->empty()) || overlay_.empty()) return;
    base_ = platform::SharedBase<Map>::make(std::move(overlay_));
    overlay_ = Map();
  }

  const Map& overlay() const noexcept { return overlay_; }
  std::size_t base_holders() const noexcept { return base_.holders(); }

 private:
  platform::SharedBase<Map> base_;
  Map overlay_;
};

}  // namespace orvane::engine::analysis::model
