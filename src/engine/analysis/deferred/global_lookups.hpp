// The cross-file lookups of globals: signatures of shared functions other files define,
// types of globals and shared expressions other files write, and the whole-file pass that
// settles the shared functions a file defines or references.
#pragma once

#include <optional>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/model/maps.hpp"

namespace orvane::engine::analysis::deferred {

// Asks once per analysis for the signature other files give shared function `function` and
// copies it into the file's function and parameter-symbol overlays.
void deferred_global_function_signature(AnalysisContext& ctx, std::uint64_t function);

// Before the first iteration: the type other files give shared global `symbol`, stored as the
// last version's type of the file's copy of the symbol.
void seed_deferred_global_type(AnalysisContext& ctx, model::SymbolIndex symbol);

// The type the other writers give shared expression `expr`; none inside a deferred context.
std::optional<core::ValueType> deferred_expression_type(AnalysisContext& ctx, model::ExprId expr);

// The same for a shared global read by a finished analysis; never adds dependencies.
std::optional<core::ValueType> deferred_type_for_path_access(const AnalysisData& analysis, model::SymbolIndex symbol);

// Shared function id -> the file's own function defined at the same offset of this file.
model::IdMap<model::FunctionIndex, model::FunctionIndex> own_definitions_of_shared_functions(
    const AnalysisContext& ctx);

// After the last iteration: publishes the file's own definitions of shared functions into
// its overlays (outside a deferred context) and settles every shared function it references.
void finish_deferred_globals(AnalysisContext& ctx);

}  // namespace orvane::engine::analysis::deferred
