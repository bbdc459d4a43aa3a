// The default answers of ResolveHooks.
#include "engine/analysis/resolve/resolve_hooks.hpp"

namespace orvane::engine::analysis::resolve {

std::optional<core::ValueType> ResolveHooks::resolve_call(AnalysisContext&, ExprId, Expr::Call&) const {
  return std::nullopt;
}

bool ResolveHooks::deferred_context_active() const { return false; }

IdMap<FunctionIndex, FunctionIndex> ResolveHooks::file_index_ids_for_path(const AnalysisContext&) const { return {}; }

void ResolveHooks::seed_deferred_global_type(AnalysisContext&, SymbolIndex) const {}

std::optional<core::ValueType> ResolveHooks::deferred_type_for_call_site(AnalysisContext&, ExprId) const {
  return std::nullopt;
}

const std::shared_ptr<const ResolveHooks>& default_resolve_hooks() {
  static const std::shared_ptr<const ResolveHooks> hooks = std::make_shared<const ResolveHooks>();
  return hooks;
}

const ResolveHooks& hooks_of(const AnalysisContext& ctx) {
  return ctx.resolve_state.hooks ? *ctx.resolve_state.hooks : *default_resolve_hooks();
}

}  // namespace orvane::engine::analysis::resolve
