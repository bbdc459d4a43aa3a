// The return types of a function by slot index and by overload position.
#include "engine/analysis/queries/return_types.hpp"

#include <algorithm>

#include "engine/analysis/resolve_call/call_resolution.hpp"

namespace orvane::engine::analysis::queries {

// Computes a function's return types in two ways: from its return slots, grouped by index, and
// from its resolved overloads, position by position. function_return_types picks between them:
// return-only overloads win outright, and the slots are read only when there are none. Only the
// slot path adds nil for a function that can end without a return.
std::vector<std::optional<core::ValueType>> return_types_by_index(const AnalysisData& data,
                                                                  std::span<const model::SymbolIndex> rets) {
  std::vector<std::uint64_t> indexes;
  for (const model::SymbolIndex id : rets)
    if (const auto* ret = data.symbol(id).name.function_ret()) indexes.push_back(ret->index);
  std::sort(indexes.begin(), indexes.end());
  // std::unique drops neighbours only, so the sort must come first: slots with indexes 2, 1, 1
  // give 1, 2 and therefore two types.
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  std::vector<std::optional<core::ValueType>> types;
  types.reserve(indexes.size());
  for (const std::uint64_t index : indexes) types.push_back(resolve_call::inferred_return_type(data, rets, index));
  return types;
}

std::vector<core::ValueType> return_types_by_position(std::span<const core::ResolvedOverload> overloads) {
  std::size_t count = 0;
  // The longest overload sets the length: with one and three returns the result has three
  // positions, and the shorter overload still contributes to the last two through return_type_at.
  for (const core::ResolvedOverload& o : overloads) count = std::max(count, o.returns.size());
  std::vector<core::ValueType> types;
  types.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::vector<core::ValueType> at;
    for (const core::ResolvedOverload& o : overloads) at.push_back(o.return_type_at(i));
    types.push_back(core::ValueType::union_of(std::move(at)));
  }
  return types;
}

std::vector<core::ValueType> function_return_types(const AnalysisData& data, const model::Function& function) {
  std::vector<core::ResolvedOverload> return_only;
  for (const core::ResolvedOverload& o : function.overloads)
    if (o.is_return_only) return_only.push_back(o);
  if (!return_only.empty()) return return_types_by_position(return_only);
  std::vector<core::ValueType> types;
  for (std::optional<core::ValueType>& type : return_types_by_index(data, function.rets)) {
    core::ValueType t = type ? std::move(*type) : core::ValueType::any();
    // True when nil would add nothing: the type is any, is nil, or is a union with nil as a direct
    // member. So number becomes a union of number and nil, while a string or nil union stays as it
    // is.
    const bool keeps = t.is(core::TypeKind::Any) || t.is(core::TypeKind::Nil) ||
                       (t.is(core::TypeKind::Union) &&
                        std::any_of(t.members().begin(), t.members().end(),
                                    [](const core::ValueType& m) { return m.is(core::TypeKind::Nil); }));
    if (function.implicit_nil_return && !keeps) t = core::ValueType::union_pair(std::move(t), core::ValueType::nil());
    types.push_back(std::move(t));
  }
  return types;
}

}  // namespace orvane::engine::analysis::queries
