// Cycle detection for walks that follow one expression to the next: expressions
// can be rewritten in place, so a chain may loop back on itself.
#pragma once

#include "engine/analysis/model/maps.hpp"
#include "engine/analysis/visit_set.hpp"

namespace orvane::engine::analysis {

class ChainGuard {
 public:
  // False when `id` was visited before (the walk has met a cycle).
  bool visit(model::ExprId id) { return visited_.insert(id); }

 private:
  VisitSet<model::ExprId> visited_;
};

}  // namespace orvane::engine::analysis
