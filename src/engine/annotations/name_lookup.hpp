// Read-only name lookups over the maps the annotation conversions consult, whatever their representation.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace orvane::engine::annotations {

// One map from names to values (a class or alias map): a file's copy-on-write layer over the
// stub store, or a plain string-keyed map. The conversions see only this, so the annotations
// component needs neither the layered store nor its maps. The value stays valid while the map
// it comes from is not changed.
template <class V>
class NameLookup {
 public:
  virtual const V* find(std::string_view name) const = 0;

 protected:
  NameLookup() = default;
  NameLookup(const NameLookup&) = default;
  NameLookup& operator=(const NameLookup&) = default;
  ~NameLookup() = default;
};

// The lookup that finds nothing.
template <class V>
class NoNames final : public NameLookup<V> {
 public:
  const V* find(std::string_view) const override { return nullptr; }
};

// A lookup over any map with `find` and `end` whose mapped type is V (`StringKeyMap` looks up by
// view; other string-keyed maps get a temporary key).
template <class Map>
class MapNames final : public NameLookup<typename Map::mapped_type> {
 public:
  explicit MapNames(const Map& map) : map_(&map) {}
  const typename Map::mapped_type* find(std::string_view name) const override {
    if (map_->empty()) return nullptr;
    auto it = [&] {
      if constexpr (requires { map_->find(name); }) {
        return map_->find(name);
      } else {
        return map_->find(typename Map::key_type(name));
      }
    }();
    return it == map_->end() ? nullptr : &it->second;
  }

 private:
  const Map* map_;
};

}  // namespace orvane::engine::annotations
