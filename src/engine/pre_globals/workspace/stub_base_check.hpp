// Whether a layer's location map or record list stands on the stub store's very base.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/analysis/model/layered_vec.hpp"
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

// The length of the stub's base when the layer's list stands on it: the two lists have bases
// of that length and read their first and last base elements neither overrides at the same
// places. A base is handed on whole (a list, or chunks frozen once), never remade, so below
// that length every element neither list overrides is the stub's very element. 0 tells nothing.
template <class T>
std::uint64_t list_over_stub_base(const analysis::model::LayeredVec<T>& layer,
                                  const analysis::model::LayeredVec<T>& stub) {
  const std::uint64_t n = stub.base_len();
  if (n == 0 || layer.base_len() != n) return 0;
  const auto shared = [&](std::uint64_t i) { return !layer.is_overridden(i) && !stub.is_overridden(i); };
  std::uint64_t first = 0;
  while (first < n && !shared(first)) ++first;
  std::uint64_t last = n - 1;
  while (last > first && !shared(last)) --last;
  if (first == n || &layer.get(first) != &stub.get(first) || &layer.get(last) != &stub.get(last)) return 0;
  return n;
}

// Calls `visit(i)`, in order, for every index of `layer` below `end` whose element is not the
// stub's own (a stub record holds stub ids only); false at the first visit that fails.
template <class T, class Visit>
bool for_each_unshared(const analysis::model::LayeredVec<T>& layer, const analysis::model::LayeredVec<T>& stub,
                       std::uint64_t end, const Visit& visit) {
  const std::uint64_t stub_len = stub.len() < end ? stub.len() : end;
  std::uint64_t i = list_over_stub_base(layer, stub);
  if (i > stub_len) i = stub_len;
  if (i != 0 && (layer.copy_count() != 0 || stub.copy_count() != 0)) {
    // Only the elements either list overrides can differ.
    const bool stub_copies = stub.copy_count() != 0;
    for (std::uint64_t k = 0; k < i; ++k) {
      if (!layer.is_overridden(k) && !(stub_copies && stub.is_overridden(k))) continue;
      if (&layer.get(k) != &stub.get(k) && !visit(k)) return false;
    }
  }
  for (; i < stub_len; ++i) {
    if (&layer.get(i) != &stub.get(i) && !visit(i)) return false;
  }
  for (; i < end; ++i) {
    if (!visit(i)) return false;
  }
  return true;
}

}  // namespace orvane::engine::pre_globals::workspace
