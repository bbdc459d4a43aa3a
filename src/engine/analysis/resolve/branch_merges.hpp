// The steps of the branch-merge and overload-return rules, exposed so that each can
// be checked on its own: joining resolved merge members, choosing the return-only
// overloads whose conditions can hold, and instantiating their return types.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// What the members of a branch merge resolved to: the typed ones other than `Any`
// in member order, whether an `Any` was met, whether a member stayed untyped.
struct MergeMembers {
  std::vector<core::ValueType> kept;
  bool saw_any = false;
  bool saw_unresolved = false;
};

// The merge's type from its resolved members; `strict` for merges that stay untyped
// while a member is.
std::optional<core::ValueType> join_merge_members(const AnalysisData& data, MergeMembers members, bool strict,
                                                  bool final_propagation_active);

// What the return-only overloads of a function give at one position.
struct OverloadCandidates {
  enum class Outcome : std::uint8_t { Candidates, NoType, Fallback };
  Outcome outcome = Outcome::Fallback;
  std::vector<core::ValueType> types;
};

// The candidate types at `position` of `function`'s return-only overloads whose returns
// can pass every selector; `return_choice` for functions whose overloads merge position
// by position.
OverloadCandidates overload_return_candidates(const AnalysisData& data, FunctionIndex function,
                                              std::span<const NarrowSelector> selectors, std::uint64_t position,
                                              bool return_choice);

// The generic bindings for an overload return: the callee's recorded bindings, else
// those of the latest call of the same callee that the fallback symbol was assigned from.
std::optional<BindingMap> overload_return_bindings(const AnalysisData& data, ExprId callee, ExprId fallback);

// The candidates instantiated with the bindings, `Any`/`nil` filled from named returns, joined.
core::ValueType instantiate_overload_candidates(AnalysisContext& ctx, FunctionIndex function,
                                                std::vector<core::ValueType> candidates, std::uint64_t position,
                                                const std::optional<BindingMap>& bindings);

// The fallback's type narrowed as the selectors say (truthy before non-nil).
core::ValueType narrow_overload_fallback(core::ValueType type, std::span<const NarrowSelector> selectors);

}  // namespace orvane::engine::analysis::resolve
