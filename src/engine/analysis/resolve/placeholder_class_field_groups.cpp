// Stand-in until the class field value groups are built.
#include "engine/analysis/resolve/class_field_groups.hpp"

namespace orvane::engine::analysis::resolve {

std::vector<std::vector<ExprId>> class_field_value_groups(const AnalysisContext&, TableIndex, std::string_view) {
  return {};
}

}  // namespace orvane::engine::analysis::resolve
