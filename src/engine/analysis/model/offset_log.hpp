// Offset-keyed records a walk writes in text order and seldom reads: kept as a flat
// append-only list, where the newest record of an offset wins.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/analysis/model/maps.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::model {

// An offset to value map. A hash map made one node per write and was read only by a
// few lookups; appending costs one flat entry, and a write to the offset written last
// (the common repeat) replaces that entry instead of adding one.
template <class V>
class OffsetLog {
  struct Entry {
    TextSize offset;
    V value;
  };

 public:
  void insert_or_assign(TextSize offset, V value) {
    if (!entries_.empty() && entries_.back().offset == offset) {
      entries_.back().value = value;
      return;
    }
    entries_.push_back(Entry{offset, value});
  }

  // The newest value written for `offset`, or nullptr.
  const V* find(TextSize offset) const noexcept {
    for (std::size_t i = entries_.size(); i > 0; --i)
      if (entries_[i - 1].offset == offset) return &entries_[i - 1].value;
    return nullptr;
  }
  bool contains(TextSize offset) const noexcept { return find(offset) != nullptr; }
  const V& at(TextSize offset) const {
    const V* found = find(offset);
    if (!found) [[unlikely]] platform::index_out_of_range("offset log", offset, entries_.size());
    return *found;
  }

  bool empty() const noexcept { return entries_.empty(); }
  // The number of distinct offsets written.
  std::size_t size() const {
    std::vector<TextSize> offsets;
    offsets.reserve(entries_.size());
    for (const Entry& e : entries_) offsets.push_back(e.offset);
    std::sort(offsets.begin(), offsets.end());
    return static_cast<std::size_t>(std::unique(offsets.begin(), offsets.end()) - offsets.begin());
  }

 private:
  std::vector<Entry> entries_;
};

// A set of offsets with the same layout.
class OffsetLogSet {
  struct Present {};

 public:
  void insert(TextSize offset) { log_.insert_or_assign(offset, Present{}); }
  bool contains(TextSize offset) const noexcept { return log_.contains(offset); }
  bool empty() const noexcept { return log_.empty(); }
  std::size_t size() const { return log_.size(); }

 private:
  OffsetLog<Present> log_;
};

}  // namespace orvane::engine::analysis::model
