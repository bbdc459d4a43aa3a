// Stand-in until the set-up's cross-file class-field records are built.
#include "engine/analysis/resolve/class_field_values.hpp"

namespace orvane::engine::analysis::resolve {

std::optional<TableIndex> class_field_value_table(const AnalysisContext&, ExprId) { return std::nullopt; }

bool field_value_has_substitute(const AnalysisContext&, ExprId) { return false; }

bool field_typed_by_writers(const AnalysisContext&, TableIndex, std::string_view) { return false; }

void note_field_typed_by_writers(AnalysisContext&, TableIndex, std::string_view) {}

}  // namespace orvane::engine::analysis::resolve
