// VersionBitSet: a set of (symbol, version position) pairs, one bit per position of a symbol.
#pragma once

#include <cstddef>

#include "engine/analysis/model/bit_row.hpp"
#include "engine/analysis/model/maps.hpp"

namespace orvane::engine::analysis::model {

// A version position indexes its symbol's version list, so a symbol's members fit a bit row
// as long as that list. A local captured by many closures gets a member per closure: one row
// read in place instead of a hash node (and a bucket) per member scattered over the heap.
class VersionBitSet {
 public:
  bool insert(const VersionKey& key) {
    if (!rows_[key.first].set(key.second)) return false;
    ++size_;
    return true;
  }

  bool contains(const VersionKey& key) const {
    if (size_ == 0) return false;
    const auto it = rows_.find(key.first);
    return it != rows_.end() && it->second.test(key.second);
  }

  bool empty() const noexcept { return size_ == 0; }
  std::size_t size() const noexcept { return size_; }

 private:
  IdMap<SymbolIndex, BitRow> rows_;
  std::size_t size_ = 0;
};

}  // namespace orvane::engine::analysis::model
