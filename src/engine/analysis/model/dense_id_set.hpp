// DenseIdSet: a set of record ids that are mostly a file's own, one bit per own id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/analysis/model/maps.hpp"

namespace orvane::engine::analysis::model {

// A file's own ids run densely from 0, so a bit each replaces a hash node (16 bytes and a
// bucket) per member; ids of the shared store go to a hash set beside the bits. The bits
// end at the word of the highest member, so equal members give equal words.
template <class Id>
class DenseIdSet {
 public:
  void insert(Id id) {
    if (id.is_global()) {
      others_.insert(id);
      return;
    }
    const auto word = static_cast<std::size_t>(id.value() / 64);
    if (word >= words_.size()) words_.resize(word + 1, 0);
    words_[word] |= std::uint64_t{1} << (id.value() % 64);
  }

  bool contains(Id id) const {
    if (id.is_global()) return !others_.empty() && others_.contains(id);
    const auto word = static_cast<std::size_t>(id.value() / 64);
    return word < words_.size() && ((words_[word] >> (id.value() % 64)) & 1) != 0;
  }

  // The bits grow only on an insert, so no words means no own member.
  bool empty() const noexcept { return words_.empty() && others_.empty(); }

  // The members of the shared store, in no order.
  const IdSet<Id>& store_members() const noexcept { return others_; }

  friend bool operator==(const DenseIdSet&, const DenseIdSet&) = default;

 private:
  std::vector<std::uint64_t> words_;
  IdSet<Id> others_;
};

}  // namespace orvane::engine::analysis::model
