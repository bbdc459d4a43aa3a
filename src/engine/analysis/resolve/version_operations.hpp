// The small operations the fixpoint applies to symbol versions and the references
// that read them: rebinding references in a scope, the narrowing test, the call
// behind a version, return counts and projections, untyped reads, field values.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// After `new_version` of `symbol` was made in `scope`: the references inside the
// scope that still read an older version from outside it, through versions that
// only narrow, read the new one. True when one was rebound.
bool rebind_scope_references(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope, std::uint64_t new_version);

// Whether a file-local version only narrows its symbol (views, narrowings, a
// reference to the symbol itself, a call listed as narrowing it).
bool version_is_narrowing(const AnalysisContext& ctx, SymbolIndex symbol, std::uint64_t version);

// For a reference to a version defined by a call: the call's range and the
// function its callee resolves to. Only when `enabled`.
std::optional<std::pair<TextRange, FunctionIndex>> version_call_target(AnalysisContext& ctx, bool enabled,
                                                                       ExprId expr);

// A `nil` result of a version assigned over a game global becomes that global's last type.
core::ValueType nil_from_symbol_pair(const AnalysisContext& ctx, SymbolIndex symbol, std::uint64_t version,
                                     core::ValueType type);

// How many values a function returns: its declared returns, else its return slots.
std::uint64_t function_return_count(const AnalysisData& data, FunctionIndex function);

// The (return position, function) a call's result projects through a generic
// function argument bound at the call.
std::optional<std::pair<std::uint64_t, FunctionIndex>> return_projection_call(const AnalysisData& data, ExprId call,
                                                                               FunctionIndex function);

// A read of `expr` that meets a version with a source but no type yet stops the
// memoisation of the resolutions now running.
void note_unresolved_read(AnalysisContext& ctx, ExprId expr);

// The value and further value expressions of every field (the file's overlay on
// shared tables first, then its own tables in id order) that are not in `excluded`.
std::vector<ExprId> collect_field_value_exprs(const AnalysisData& data, const IdSet<ExprId>& excluded);

}  // namespace orvane::engine::analysis::resolve
