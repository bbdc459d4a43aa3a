// The display walk's visited set.
#include "engine/analysis/visited_set.hpp"

#include <algorithm>

namespace orvane::engine::analysis {

// Keeps ids in the `few_` array and searches it in order until an insert finds it full, then moves
// all of them to the hash set `many_`. `spilled_` says which one holds the ids, and erasing never
// switches back.
VisitedSet::VisitedSet(const model::IdSet<model::ExprId>& ids) {
  for (const model::ExprId id : ids) insert(id);
}

bool VisitedSet::contains(model::ExprId id) const noexcept {
  if (spilled_) return many_.contains(id);
  const auto end = few_.begin() + count_;
  return std::find(few_.begin(), end, id) != end;
}

bool VisitedSet::insert(model::ExprId id) {
  if (spilled_) return many_.insert(id).second;
  const auto end = few_.begin() + count_;
  if (std::find(few_.begin(), end, id) != end) return false;
  if (count_ < INLINE_IDS) {
    few_[count_++] = id;
    return true;
  }
  many_.insert(few_.begin(), end);
  many_.insert(id);
  count_ = 0;
  spilled_ = true;
  return true;
}

void VisitedSet::erase(model::ExprId id) noexcept {
  if (spilled_) {
    many_.erase(id);
    return;
  }
  const auto end = few_.begin() + count_;
  // The last id fills the gap, so order isn't kept: erasing a from a, b, c leaves c, b.
  const auto at = std::find(few_.begin(), end, id);
  if (at == end) return;
  *at = few_[--count_];
}

model::IdSet<model::ExprId> VisitedSet::to_id_set() const {
  if (spilled_) return many_;
  return model::IdSet<model::ExprId>(few_.begin(), few_.begin() + count_);
}

}  // namespace orvane::engine::analysis
