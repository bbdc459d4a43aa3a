// Puts records keyed by distinct ids, gathered from a hash map, in id order by placing each in a
// slot of the ids' range when that range is dense, and sorts only when it is not.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace orvane::engine::pre_globals::workspace {

// `key(item)` gives the id's record index (its `value()`); orders as sorting by it would. Ids of
// one layer's records sit in a narrow range, so a slot table of that range is cheaper than the
// comparison sort of a hash map's scattered keys. A repeated id, which no caller has, sorts.
template <class T, class Key>
void order_by_dense_id(std::vector<T>& items, Key key) {
  auto by_key = [&key](const T& a, const T& b) { return key(a) < key(b); };
  if (items.size() < 32) {
    std::sort(items.begin(), items.end(), by_key);
    return;
  }
  std::uint64_t low = key(items.front());
  std::uint64_t high = low;
  for (const T& item : items) {
    const std::uint64_t k = key(item);
    low = std::min(low, k);
    high = std::max(high, k);
  }
  const std::uint64_t span = high - low + 1;
  if (span > 16 * static_cast<std::uint64_t>(items.size())) {
    std::sort(items.begin(), items.end(), by_key);
    return;
  }
  // Slot i holds one more than the index of the item whose id is `low + i`; zero is empty.
  std::vector<std::uint32_t> slots(static_cast<std::size_t>(span), 0);
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::uint32_t& slot = slots[static_cast<std::size_t>(key(items[i]) - low)];
    if (slot != 0) {
      std::sort(items.begin(), items.end(), by_key);
      return;
    }
    slot = static_cast<std::uint32_t>(i + 1);
  }
  std::vector<T> ordered;
  ordered.reserve(items.size());
  for (const std::uint32_t slot : slots)
    if (slot != 0) ordered.push_back(std::move(items[slot - 1]));
  items = std::move(ordered);
}

}  // namespace orvane::engine::pre_globals::workspace
