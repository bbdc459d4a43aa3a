// Small steps the return rules share: widening with nil, the union clean-up after a
// join, whether a function is the user's (its missing returns are nil), and the
// name link a call makes once.
#pragma once

#include <optional>
#include <string_view>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve_call {

// The type joined with nil, unless it already admits nil or is any.
core::ValueType widen_with_nil(core::ValueType type);

// A union rebuilt without repeated members (equal types, or anonymous plain tables
// whose key and value types print the same); other types unchanged.
core::ValueType simplify_union(const AnalysisData& data, core::ValueType type);

// One of the file's functions, or a shared one the workspace added after the stubs.
bool is_user_function(const AnalysisData& data, FunctionIndex function);

// The builder a name link made for this call before, else a new one (kept for the
// call, so later iterations answer the same table).
core::ValueType named_builder_for_call(AnalysisContext& ctx, ExprId call, TableIndex builder, std::string_view name,
                                       bool extends);

}  // namespace orvane::engine::analysis::resolve_call
