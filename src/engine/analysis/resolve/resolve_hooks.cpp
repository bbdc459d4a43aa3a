// The default answers of ResolveHooks.
#include "engine/analysis/resolve/resolve_hooks.hpp"

namespace orvane::engine::analysis::resolve {

std::optional<core::ValueType> ResolveHooks::resolve_call(AnalysisContext&, ExprId, Expr::Call&) const {
  return std::nullopt;
}

core::ValueType ResolveHooks::substitute_type_vars(AnalysisContext&, const core::ValueType& type,
                                                   const BindingMap&) const {
  return type;
}

std::vector<core::ValueType> ResolveHooks::collect_self_type_args(AnalysisContext&, ExprId) const { return {}; }

void ResolveHooks::resolve_prescan_expression(AnalysisContext&, const annotations::AnnotationType&,
                                              std::span<const GenericParam>, ExprId, BindingMap&) const {}

void ResolveHooks::deferred_global_symbol_type(AnalysisContext&, std::uint64_t) const {}

const std::shared_ptr<const ResolveHooks>& default_resolve_hooks() {
  static const std::shared_ptr<const ResolveHooks> hooks = std::make_shared<const ResolveHooks>();
  return hooks;
}

const ResolveHooks& hooks_of(const AnalysisContext& ctx) {
  return ctx.resolve_state.hooks ? *ctx.resolve_state.hooks : *default_resolve_hooks();
}

}  // namespace orvane::engine::analysis::resolve
