// OffsetBuckets: a coarse index over a list sorted by text offset, so a lookup by offset reads two starts, not a binary search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "syntax/text_range.hpp"

namespace orvane::engine::annotations {

// Built over entries whose `first` is an offset, ascending (duplicates allowed). The offsets are
// cut into buckets of 2^shift bytes, the shift chosen so there is about one bucket for every
// two entries: a bucket then holds a few, and `range` gives the entries whose offset shares
// the bucket of the one asked for. An index never built covers the whole list.
class OffsetBuckets {
 public:
  template <class Entries>
  void build(const Entries& sorted) {
    starts_.clear();
    count_ = sorted.size();
    if (sorted.empty()) return;
    const std::size_t last = sorted.back().first;
    const std::size_t wanted = count_ / kPerBucket + 1;
    shift_ = 0;
    while ((last >> shift_) >= wanted) ++shift_;
    const std::size_t buckets = (last >> shift_) + 1;
    starts_.resize(buckets + 1);
    // One pass over the entries: each starts the buckets from the one after the last entry's up
    // to its own.
    std::size_t filled = 0;
    for (std::size_t i = 0; i < count_; ++i) {
      const std::size_t b = static_cast<std::size_t>(sorted[i].first) >> shift_;
      while (filled <= b) starts_[filled++] = static_cast<std::uint32_t>(i);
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
  // About this many entries to a bucket: a bucket's search is a step or two, and the index is
  // half the list's length.
  static constexpr std::size_t kPerBucket = 2;

  std::vector<std::uint32_t> starts_;  // per bucket, its first entry; one more for the end
  std::size_t count_ = 0;
  unsigned shift_ = 0;
};

}  // namespace orvane::engine::annotations
