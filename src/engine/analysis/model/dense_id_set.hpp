// DenseIdSet: a set of record ids that are mostly a file's own, one bit per own id.
#pragma once

#include "engine/analysis/model/bit_row.hpp"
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
    bits_.set(id.value());
  }

  bool contains(Id id) const {
    if (id.is_global()) return !others_.empty() && others_.contains(id);
    return bits_.test(id.value());
  }

  // The bits grow only on an insert, so an empty row means no own member.
  bool empty() const noexcept { return bits_.empty() && others_.empty(); }

  // The members of the shared store, in no order.
  const IdSet<Id>& store_members() const noexcept { return others_; }

  friend bool operator==(const DenseIdSet&, const DenseIdSet&) = default;

 private:
  BitRow bits_;
  IdSet<Id> others_;
};

}  // namespace orvane::engine::analysis::model
