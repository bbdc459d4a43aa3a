// The return type a call takes from its chosen overload, joined with the same
// position of the other functions of a union callee.
#include <optional>
#include <utility>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/resolve_call/return_helpers.hpp"

namespace orvane::engine::analysis::resolve_call {

std::optional<ValueType> overload_return_type(AnalysisContext& ctx, const core::ResolvedOverload* overload,
                                              std::uint64_t return_index, std::span<const FunctionIndex> alternatives,
                                              std::optional<ValueType> fallback, bool add_nil,
                                              const BindingMap& bindings) {
  if (overload && return_index < overload->returns.size()) {
    // Copied before substitution: it may append records and move the overload's function.
    ValueType declared = overload->returns[return_index];
    ValueType type = bindings.empty() ? std::move(declared) : substitute_type_vars_fresh(ctx, declared, bindings);
    if (alternatives.empty()) return type;
    return union_alternative_returns(ctx, std::move(type), alternatives, return_index);
  }
  if (!fallback) return std::nullopt;
  ValueType type = bindings.empty() ? std::move(*fallback) : substitute_type_vars_fresh(ctx, *fallback, bindings);
  return add_nil ? widen_with_nil(std::move(type)) : type;
}

ValueType union_alternative_returns(AnalysisContext& ctx, ValueType first, std::span<const FunctionIndex> alternatives,
                                    std::uint64_t return_index) {
  std::vector<ValueType> types;
  types.reserve(alternatives.size() + 1);
  types.push_back(std::move(first));
  for (const FunctionIndex id : alternatives) {
    const Function& f = ctx.function(id);
    if (return_index < f.return_annotations.size()) {
      types.push_back(f.return_annotations[return_index]);
    } else if (!f.return_annotations.empty() && f.has_vararg_return) {
      // A vararg return repeats its last type.
      types.push_back(f.return_annotations.back());
    }
  }
  return ValueType::union_of(std::move(types));
}

}  // namespace orvane::engine::analysis::resolve_call
