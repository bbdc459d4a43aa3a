// Vararg values and the never-nil test.
#include "engine/analysis/resolve/rules.hpp"

namespace orvane::engine::analysis::resolve {

std::optional<core::ValueType> resolve_vararg_value(AnalysisContext&, ExprId, std::uint64_t, bool) { return std::nullopt; }

bool expr_never_nil(AnalysisContext&, ExprId) { return false; }

}  // namespace orvane::engine::analysis::resolve
