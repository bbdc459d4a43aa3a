// Stored form of the copy-on-write containers: a layered vector as one sequence in
// id order (each overridden base element as its copy, then the appended ones), read
// back as a fresh shared base; a shared map as one map, the overlay's entries first,
// then the base entries it does not shadow, each part in key order, read back as a
// fresh shared base with an empty overlay.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/analysis/model/layered_vec.hpp"
#include "engine/analysis/model/shared_map.hpp"
#include "engine/pre_globals/blob/value_codec.hpp"

namespace orvane::engine::pre_globals::blob {

template <class T>
struct Codec<analysis::model::LayeredVec<T>> {
  static void write(Encoder& e, const analysis::model::LayeredVec<T>& value) {
    e.write_count(value.len());
    for (const T& element : value) write_value(e, element, "LayeredVec");
  }
  static void read(Decoder& d, analysis::model::LayeredVec<T>& value) {
    std::vector<T> elements;
    read_value(d, elements);
    value = analysis::model::LayeredVec<T>::from_list(std::move(elements));
  }
};

template <class K, class V>
struct Codec<analysis::model::SharedMap<K, V>> {
  using Map = typename analysis::model::SharedMap<K, V>::Map;

  static void write(Encoder& e, const analysis::model::SharedMap<K, V>& value) {
    std::vector<std::pair<K, const V*>> overlay;
    std::vector<std::pair<K, const V*>> base;
    value.for_each([&](K key, const V& mapped) {
      (value.overlay().contains(key) ? overlay : base).emplace_back(key, &mapped);
    });
    const auto by_key = [](const auto& a, const auto& b) { return a.first.value() < b.first.value(); };
    std::sort(overlay.begin(), overlay.end(), by_key);
    std::sort(base.begin(), base.end(), by_key);
    e.write_count(overlay.size() + base.size());
    for (const auto* part : {&overlay, &base}) {
      for (const auto& [key, mapped] : *part) {
        write_value(e, key, "SharedMap");
        write_value(e, *mapped, "SharedMap");
      }
    }
  }
  static void read(Decoder& d, analysis::model::SharedMap<K, V>& value) {
    Map map;
    read_value(d, map);
    value = analysis::model::SharedMap<K, V>::from_map(std::move(map));
  }
};

}  // namespace orvane::engine::pre_globals::blob
