// Whether a layer's location map stands on the stub store's very base map.
#pragma once

#include <optional>

#include "engine/analysis/model/shared_map.hpp"

namespace orvane::engine::pre_globals::workspace {

// True when the stub's map has no overlay and the layer reads one stub entry through to the
// same node: the two then share one base, so every stub entry is seen in the layer and the
// layer's own entries are its overlay. False tells nothing.
template <class K, class V>
bool map_over_stub_base(const analysis::model::SharedMap<K, V>& layer, const analysis::model::SharedMap<K, V>& stub) {
  if (!stub.overlay().empty()) return false;
  std::optional<K> first;
  const V* first_at = nullptr;
  stub.for_each([&](K id, const V& value) {
    if (first_at) return;
    first = id;
    first_at = &value;
  });
  return first_at && layer.get(*first) == first_at;
}

}  // namespace orvane::engine::pre_globals::workspace
