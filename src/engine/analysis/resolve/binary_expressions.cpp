// Binary expressions.
#include "engine/analysis/resolve/rules.hpp"

namespace orvane::engine::analysis::resolve {

std::optional<core::ValueType> resolve_binary(AnalysisContext&, ExprId, const Expr::Binary&) { return std::nullopt; }

}  // namespace orvane::engine::analysis::resolve
