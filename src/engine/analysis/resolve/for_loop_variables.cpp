// Variables of generic for loops.
#include "engine/analysis/resolve/rules.hpp"

namespace orvane::engine::analysis::resolve {

std::optional<core::ValueType> for_loop_variable_type(AnalysisContext&, ExprId, std::uint64_t, std::optional<ExprId>) {
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::resolve
