// VersionBitSet: a set of (symbol, version position) pairs, one bit per position of a symbol.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/analysis/model/maps.hpp"

namespace orvane::engine::analysis::model {

// A version position indexes its symbol's version list, so a symbol's members fit a bit row
// as long as that list. A local captured by many closures gets a member per closure: one row
// read in place instead of a hash node (and a bucket) per member scattered over the heap.
class VersionBitSet {
 public:
  bool insert(const VersionKey& key) {
    std::vector<std::uint64_t>& row = rows_[key.first];
    const auto word = static_cast<std::size_t>(key.second / 64);
    if (word >= row.size()) row.resize(word + 1, 0);
    const std::uint64_t bit = std::uint64_t{1} << (key.second % 64);
    if ((row[word] & bit) != 0) return false;
    row[word] |= bit;
    ++size_;
    return true;
  }

  bool contains(const VersionKey& key) const {
    if (size_ == 0) return false;
    const auto it = rows_.find(key.first);
    if (it == rows_.end()) return false;
    const auto word = static_cast<std::size_t>(key.second / 64);
    return word < it->second.size() && ((it->second[word] >> (key.second % 64)) & 1) != 0;
  }

  bool empty() const noexcept { return size_ == 0; }
  std::size_t size() const noexcept { return size_; }

 private:
  IdMap<SymbolIndex, std::vector<std::uint64_t>> rows_;
  std::size_t size_ = 0;
};

}  // namespace orvane::engine::analysis::model
