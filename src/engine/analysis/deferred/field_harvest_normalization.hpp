// The copy of a field harvest that merging works with: after an untyped write, bare
// tables give way to the declared type unless a known table already says more.
#pragma once

#include "engine/analysis/deferred/deferred_records.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::analysis::deferred {

FieldHarvest normalize_field_harvest(const model::PreResolvedGlobals& store, const FieldHarvest& harvest);

}  // namespace orvane::engine::analysis::deferred
