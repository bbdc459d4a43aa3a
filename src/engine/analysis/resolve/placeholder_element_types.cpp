// Stand-in until the element types is built.
#include "engine/analysis/resolve/field_types.hpp"

namespace orvane::engine::analysis::resolve {

std::optional<std::vector<core::ValueType>> table_element_types(AnalysisContext&, TableIndex, bool) {
  return std::nullopt;
}

TableContents table_contents_check(AnalysisContext&, TableIndex) { return TableContents::NotSettled; }

}  // namespace orvane::engine::analysis::resolve
