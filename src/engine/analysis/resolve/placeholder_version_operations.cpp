// The symbol-version operations the iteration steps call, with the least behaviour
// until their own definitions land.
#include "engine/analysis/resolve/version_operations.hpp"

namespace orvane::engine::analysis::resolve {

std::optional<std::pair<TextRange, FunctionIndex>> version_call_target(AnalysisContext&, bool, ExprId) {
  return std::nullopt;
}

std::uint64_t function_return_count(const AnalysisData&, FunctionIndex) { return 0; }

std::optional<std::pair<std::uint64_t, FunctionIndex>> return_projection_call(const AnalysisData&, ExprId,
                                                                               FunctionIndex) {
  return std::nullopt;
}

std::vector<ExprId> collect_field_value_exprs(const AnalysisData&, const IdSet<ExprId>&) { return {}; }

}  // namespace orvane::engine::analysis::resolve
