// The ids one walk has entered: the first few kept inline, so short walks over
// parent lists and base chains allocate nothing; the rest in a hash set.
#pragma once

#include <array>
#include <cstddef>

#include "engine/analysis/model/maps.hpp"

namespace orvane::engine::analysis {

template <class Id, std::size_t Inline = 16>
class VisitSet {
 public:
  // False when `id` was entered before.
  bool insert(Id id) {
    if (count_ < inline_.size()) {
      for (std::size_t i = 0; i < count_; ++i)
        if (inline_[i] == id) return false;
      inline_[count_++] = id;
      return true;
    }
    if (spilled_.empty()) spilled_.insert(inline_.begin(), inline_.end());
    return spilled_.insert(id).second;
  }

 private:
  std::array<Id, Inline> inline_{};
  std::size_t count_ = 0;
  model::IdSet<Id> spilled_;
};

// The first entry of `id` into either kind of visited set.
template <class Id>
bool first_visit(model::IdSet<Id>& visited, Id id) {
  return visited.insert(id).second;
}
template <class Id, std::size_t Inline>
bool first_visit(VisitSet<Id, Inline>& visited, Id id) {
  return visited.insert(id);
}

}  // namespace orvane::engine::analysis
