// One list of distinct types from the per-writer type lists of a global; plain records
// that several writers build are merged into one record.
#pragma once

#include <vector>

#include "core/value_type.hpp"

namespace orvane::engine::analysis::deferred {

using core::ValueType;

// Distinct types in first-seen order. When two or more writers each give exactly one plain
// record (a shape with neither key nor value type) and none gives more, those records become
// one record at the place of the first: fields of all of them, a field that not every record
// sets gaining nil, the first definition of a name kept.
std::vector<ValueType> combine_writer_types(std::vector<std::vector<ValueType>> writers);

}  // namespace orvane::engine::analysis::deferred
