// Unary operators and table metamethods.
#include "engine/analysis/resolve/rules.hpp"

namespace orvane::engine::analysis::resolve {

std::optional<core::ValueType> resolve_unary(AnalysisContext&, ExprId, const Expr::Unary&) { return std::nullopt; }

}  // namespace orvane::engine::analysis::resolve
