// Questions the field-path assignment asks about the tables that own a field: whether
// a class chain holds the field itself, and which symbol version gives a field its type.
#pragma once

#include <optional>
#include <string_view>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::ir {

// The table, its link table or a table it inherits from holds the field in its own
// field map (the file's overlay of stub fields does not count).
bool chain_has_own_field(const AnalysisData& data, TableIndex table, std::string_view name);

// The one symbol version with a recorded type that every non-nil file value of the
// field leads to; none when there is no such field, no such value, or they disagree.
std::optional<model::VersionKey> symbol_version_type_of(const AnalysisData& data, TableIndex table,
                                                        std::string_view name);

}  // namespace orvane::engine::analysis::ir
