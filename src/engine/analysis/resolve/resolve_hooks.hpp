// ResolveHooks: what type resolution asks of call resolution, narrowing and the
// deferred cross-file resolution, which are built above it. The defaults give the
// least behaviour (no type, empty, "no"); the pipeline installs the production
// table and tests install fakes per context (ResolveState::hooks).
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

class ResolveHooks {
 public:
  virtual ~ResolveHooks() = default;

  // ---- call resolution
  // The type of a call expression; `call` is a copy of the expression the hook may update.
  virtual std::optional<core::ValueType> resolve_call(AnalysisContext& ctx, ExprId id, Expr::Call& call) const;
  // `type` with every type variable that `bindings` binds replaced (default: unchanged).
  virtual core::ValueType substitute_type_vars(AnalysisContext& ctx, const core::ValueType& type,
                                               const BindingMap& bindings) const;
  // The types bound to the generic parameters of the table `expr` evaluates to (default: none).
  virtual std::vector<core::ValueType> collect_self_type_args(AnalysisContext& ctx, ExprId expr) const;
  // Adds the bindings found by matching a parameter annotation against `expr`'s type
  // (default: adds nothing).
  virtual void resolve_prescan_expression(AnalysisContext& ctx, const annotations::AnnotationType& annotation,
                                          std::span<const GenericParam> generics, ExprId expr,
                                          BindingMap& bindings) const;

  // ---- per-file driver
  // Settles the cross-file facts of a deferred store global; nothing is answered (default: nothing).
  virtual void deferred_global_symbol_type(AnalysisContext& ctx, std::uint64_t id) const;
};

// The shared table with every default answer.
const std::shared_ptr<const ResolveHooks>& default_resolve_hooks();

// The context's table, or the defaults when none is installed.
const ResolveHooks& hooks_of(const AnalysisContext& ctx);

}  // namespace orvane::engine::analysis::resolve
