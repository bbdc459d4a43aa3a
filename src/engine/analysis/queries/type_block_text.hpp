// The multi-line block of a class or an intersection of classes: a header naming the
// types, then the member lines of their tables.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "engine/analysis/queries/display.hpp"

namespace orvane::engine::analysis::queries {

// An intersection: its members without ancestors of other members and without
// anonymous field tables, joined " & ", then the member lines of its tables (derived
// tables before their ancestors, tables of the store's name-id set last). A class: its
// name and member lines. Anything else: its type text at depth 0.
std::string type_block_text(const AnalysisData& data, const core::ValueType& type,
                            std::span<const std::optional<TableIndex>> viewers);

}  // namespace orvane::engine::analysis::queries
