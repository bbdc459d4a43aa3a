// Return slot groups and return slot types.
#include "engine/analysis/resolve/return_slots.hpp"

namespace orvane::engine::analysis::resolve {

// Slots whose first versions share a definition range land in one group, so each group stands for
// one return statement.
ReturnSlotGroups group_return_slots(const AnalysisData& data, FunctionIndex function) {
  ReturnSlotGroups groups;
  for (const SymbolIndex symbol : data.function(function).rets) {
    if (symbol.is_global()) continue;
    const Symbol& record = data.symbol(symbol);
    const auto* slot = record.name.function_ret();
    // A symbol without versions has no definition to group by, and `front()` below needs at least
    // one.
    if (!slot || record.versions.empty()) continue;
    const DefNode& def = record.versions.front().def;
    groups[{def.start, def.end}].push_back(ReturnSlot{slot->index, symbol});
  }
  return groups;
}

// A `count` of 0 gives an empty list, which is distinct from none.
std::optional<std::vector<core::ValueType>> return_types_of_slots(const AnalysisData& data, FunctionIndex function,
                                                                  std::uint64_t count) {
  std::vector<core::ValueType> types;
  const std::vector<SymbolIndex>& rets = data.function(function).rets;
  for (std::uint64_t position = 0; position < count; ++position) {
    std::optional<core::ValueType> type = data.services->return_slot_type(data, rets, position);
    // One untyped position discards the types already collected; a partial list is never returned.
    if (!type) return std::nullopt;
    types.push_back(std::move(*type));
  }
  return types;
}

}  // namespace orvane::engine::analysis::resolve
