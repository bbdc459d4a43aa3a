// Field definitions on receiver variables, applied after the iterations: the
// per-definition merge and the queue step with a replaceable target-table rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// Protected when the receiver is `self`, the name starts with `_` and the option is on.
std::uint8_t definition_visibility(const AnalysisContext& ctx, const PendingRootField& def);

// A new field made from a definition, as a file-local table receives it.
FieldInfo field_from_definition(const AnalysisContext& ctx, const PendingRootField& def);

// The table a definition on (symbol, version) targets; symbol_version_table in production.
using DefinitionTargetRule = std::optional<TableIndex> (*)(AnalysisContext&, SymbolIndex, std::uint64_t,
                                                           std::string_view, ExprId);

// The field definitions applied in order: targets, per-version copies of shared tables
// that several variables give one method, shared writes queued, dependents re-resolved.
void apply_field_definitions(AnalysisContext& ctx, model::ChunkedVec<PendingRootField> defs,
                             DefinitionTargetRule target_of);

}  // namespace orvane::engine::analysis::resolve
