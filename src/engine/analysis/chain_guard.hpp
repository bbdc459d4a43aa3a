// Cycle detection for walks that follow one expression to the next: expressions
// can be rewritten in place, so a chain may loop back on itself.
#pragma once

#include <array>
#include <cstddef>

#include "engine/analysis/model/maps.hpp"

namespace orvane::engine::analysis {

class ChainGuard {
 public:
  // False when `id` was visited before (the walk has met a cycle).
  bool visit(model::ExprId id) {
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
  std::array<model::ExprId, 16> inline_{};
  std::size_t count_ = 0;
  model::IdSet<model::ExprId> spilled_;
};

}  // namespace orvane::engine::analysis
