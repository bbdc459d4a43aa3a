// The expressions a display walk is inside of: a few kept inline, a hash set past them.
#pragma once

#include "core/few_set.hpp"
#include "core/ids.hpp"
#include "engine/analysis/model/maps.hpp"

namespace orvane::engine::analysis {

// Most walks are a few steps long: a fresh hash set per walk (its buckets and a node per
// step) would cost more than the steps.
using VisitedSet = core::FewSet<model::ExprId, 8, model::IdSet<model::ExprId>>;

}  // namespace orvane::engine::analysis
