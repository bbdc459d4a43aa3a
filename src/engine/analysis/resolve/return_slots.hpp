// The return slots of a function: grouped by the definition their first version came
// from (one return statement), and their types position by position.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

struct ReturnSlot {
  std::uint64_t position = 0;
  SymbolIndex symbol;
  friend bool operator==(const ReturnSlot&, const ReturnSlot&) = default;
};

// The file-local return slots with a version, keyed by the (start, end) of their first
// version's definition, ascending; slots in `rets` order.
using ReturnSlotGroups = std::map<std::pair<TextSize, TextSize>, std::vector<ReturnSlot>>;
ReturnSlotGroups group_return_slots(const AnalysisData& data, FunctionIndex function);

// The type of the function's return slots at each position below `count`; none when one
// of them has no type.
std::optional<std::vector<core::ValueType>> return_types_of_slots(const AnalysisData& data, FunctionIndex function,
                                                                  std::uint64_t count);

}  // namespace orvane::engine::analysis::resolve
