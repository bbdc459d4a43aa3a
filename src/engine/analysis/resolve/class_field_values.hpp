// What the set-up's cross-file class-field step leaves for the closing phase: which
// field values stand for a shared class field, which have a substitute, and which
// fields the cross-file writers typed.
#pragma once

#include <optional>
#include <string_view>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// The shared class table whose field the value expression stands for.
std::optional<TableIndex> class_field_value_table(const AnalysisContext& ctx, ExprId value);
// The value expression was replaced by a constant of its cross-file type (or by none).
bool field_value_has_substitute(const AnalysisContext& ctx, ExprId value);
// The field's type is the one the cross-file writers' merge gave.
bool field_typed_by_writers(const AnalysisContext& ctx, TableIndex table, std::string_view name);
void note_field_typed_by_writers(AnalysisContext& ctx, TableIndex table, std::string_view name);

}  // namespace orvane::engine::analysis::resolve
