// The whole-file steps that finish_iteration runs, in their order, after the inner
// phase of an iteration settled. Each says whether it changed a stored type or added work.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// Parameters take their `---@param` types once; parameters typed as a copy of a class
// table move to the class map's table. Visits functions below `function_count`.
bool apply_param_annotations(AnalysisContext& ctx, std::uint64_t function_count);

// Unannotated, untyped parameters take the type their file's call sites and uses agree on.
bool infer_param_types_from_calls(AnalysisContext& ctx);

// Return positions inferred from `return` expressions follow the types those expressions have had.
bool refine_pending_return_entries(AnalysisContext& ctx);

// `return g()` in a function without declared returns gets a return slot per further result
// of g, and g's overloads; gives the new slot versions.
std::vector<VersionKey> split_multi_value_calls(AnalysisContext& ctx);

// A function returning several results of one call gets a return-only overload per overload
// of the callee.
bool refine_correlated_returns(AnalysisContext& ctx);

// Untyped parameters handed through a generic function become type variables of their own
// function; gives the local versions to type again (empty: nothing more to learn).
std::vector<VersionKey> generalize_pass_through_params(AnalysisContext& ctx, std::uint64_t function_count);

}  // namespace orvane::engine::analysis::resolve
