// OffsetBuckets: a coarse index over a list sorted by text offset, so a lookup by offset reads two starts, not a binary search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "syntax/text_range.hpp"

namespace orvane::engine::annotations {

// Built over entries whose `first` is an offset, ascending (duplicates allowed). The offsets are
// cut into buckets of 2^shift bytes, the shift chosen so the buckets are about as many as the
// entries: a bucket then holds an entry or two, and `range` gives the entries whose offset
// shares the bucket of the one asked for. An index never built covers the whole list.
class OffsetBuckets {
 public:
  template <class Entries>
  void build(const Entries& sorted) {
    starts_.clear();
    count_ = sorted.size();
    if (sorted.empty()) return;
    const syntax::TextSize last = sorted.back().first;
    shift_ = 0;
    while ((last >> shift_) > count_) ++shift_;
    const std::size_t buckets = (static_cast<std::size_t>(last) >> shift_) + 1;
    starts_.resize(buckets + 1);
    std::size_t i = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
      while (i < count_ && (static_cast<std::size_t>(sorted[i].first) >> shift_) < b) ++i;
      starts_[b] = static_cast<std::uint32_t>(i);
    }
    starts_[buckets] = static_cast<std::uint32_t>(count_);
  }

  // The half-open range of entries that may hold `offset`, within a list of `size` entries (the
  // list the index was built over, or any list while it was never built).
  std::pair<std::size_t, std::size_t> range(syntax::TextSize offset, std::size_t size) const noexcept {
    if (starts_.empty() || size != count_) return {0, size};
    const std::size_t b = static_cast<std::size_t>(offset) >> shift_;
    if (b + 1 >= starts_.size()) return {size, size};
    return {starts_[b], starts_[b + 1]};
  }

 private:
  std::vector<std::uint32_t> starts_;  // per bucket, its first entry; one more for the end
  std::size_t count_ = 0;
  unsigned shift_ = 0;
};

}  // namespace orvane::engine::annotations
