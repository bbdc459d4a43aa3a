// Field reads: no type until the field rules are built.
#include "engine/analysis/resolve/rules.hpp"

namespace orvane::engine::analysis::resolve {

std::optional<core::ValueType> resolve_field_access(AnalysisContext&, ExprId, const Expr::FieldAccess&) {
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::resolve
