// StoreMapView: a file's view of one name map of the store. The file's own
// entries add to, replace or hide (an entry without value) the store's, which is
// never written through the view.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/analysis/model/maps.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::analysis::model {

template <class V>
class StoreMapView {
 public:
  using Selector = StringMap<V> PreResolvedGlobals::*;

  StoreMapView() = default;
  StoreMapView(StoreRef store, Selector select) : store_(std::move(store)), select_(select) {}

  // The overlay's value (none when the overlay hides the name), else the store's.
  const V* get(std::string_view name) const {
    if (!overlay_.empty()) {
      if (auto it = overlay_.find(name); it != overlay_.end()) return it->second ? &*it->second : nullptr;
    }
    const StringMap<V>* map = store_map();
    if (!map || map->empty()) return nullptr;
    auto it = map->find(name);
    return it == map->end() ? nullptr : &it->second;
  }

  // A file's own entry, replacing an earlier one of that name.
  void insert(std::string name, V value) { overlay_.insert_or_assign(std::move(name), std::optional<V>(std::move(value))); }

  // Afterwards the name yields nothing, whether the store holds it or not.
  void remove(std::string_view name) {
    const StringMap<V>* map = store_map();
    if (map && map->contains(name)) {
      overlay_.insert_or_assign(std::string(name), std::nullopt);
    } else if (auto it = overlay_.find(name); it != overlay_.end()) {
      overlay_.erase(it);
    }
  }

  bool is_empty() const {
    for (const auto& [name, value] : overlay_)
      if (value) return false;
    const StringMap<V>* map = store_map();
    if (!map || map->empty()) return true;
    if (overlay_.empty()) return false;
    for (const auto& [name, value] : *map)
      if (!overlay_.contains(name)) return false;
    return true;
  }

  // Every visible (name, value), each name once: the overlay's, then the store's not hidden.
  template <class F>
  void for_each(F&& fn) const {
    for (const auto& [name, value] : overlay_)
      if (value) fn(std::string_view(name), *value);
    if (const StringMap<V>* map = store_map()) {
      for (const auto& [name, value] : *map)
        if (overlay_.empty() || !overlay_.contains(name)) fn(std::string_view(name), value);
    }
  }

  const StringMap<std::optional<V>>& overlay() const noexcept { return overlay_; }
  const StoreRef& store() const noexcept { return store_; }

 private:
  const StringMap<V>* store_map() const { return store_ && select_ ? &((*store_).*select_) : nullptr; }

  StoreRef store_;
  Selector select_ = nullptr;
  StringMap<std::optional<V>> overlay_;
};

}  // namespace orvane::engine::analysis::model
