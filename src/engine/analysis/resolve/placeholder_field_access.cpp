// Stand-in until field access typing is built.
#include "engine/analysis/resolve/field_types.hpp"

namespace orvane::engine::analysis::resolve {

// Neither the shape nor the key, given by name or by type, is looked at, so each lookup ends
// without a type and callers take their no-type path.
std::optional<core::ValueType> shape_index_type(AnalysisContext&, const core::TableShape&, const std::optional<std::string>&,
                                                const std::optional<core::ValueType>&) {
  return std::nullopt;
}

void prime_field_generic_arguments(AnalysisContext&, ExprId, ExprId, std::string_view, const core::ValueType&) {}

}  // namespace orvane::engine::analysis::resolve
