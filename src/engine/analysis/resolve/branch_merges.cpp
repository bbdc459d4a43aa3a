// Branch merges and overload returns.
#include "engine/analysis/resolve/rules.hpp"

namespace orvane::engine::analysis::resolve {

std::optional<core::ValueType> resolve_overload_return(AnalysisContext&, ExprId, const Expr::OverloadReturn&) {
  return std::nullopt;
}

std::optional<core::ValueType> resolve_branch_merge(AnalysisContext&, ExprId, const Expr::BranchMerge&) {
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::resolve
