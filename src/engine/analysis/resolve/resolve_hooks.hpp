// ResolveHooks: what type resolution asks of call resolution, narrowing and the
// deferred cross-file resolution, which are built above it. The defaults give the
// least behaviour (no type, empty, "no"); the pipeline installs the production
// table and tests install fakes per context (ResolveState::hooks).
#pragma once

#include <memory>
#include <optional>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

class ResolveHooks {
 public:
  virtual ~ResolveHooks() = default;

  // ---- call resolution
  // The type of a call expression; `call` is a copy of the expression the hook may update.
  virtual std::optional<core::ValueType> resolve_call(AnalysisContext& ctx, ExprId id, Expr::Call& call) const;

  // ---- per-file analysis driver
  // Whether a deferred analysis of another file runs on this thread (default: no).
  virtual bool deferred_context_active() const;
  // Copies harvested cross-file field types into the file's class tables (default: nothing).
  virtual void settle_deferred_class_fields(AnalysisContext& ctx) const;
  // Inside a deferred analysis, resolves the globals the file reads (default: nothing).
  virtual void finish_deferred_globals(AnalysisContext& ctx) const;
};

// The shared table with every default answer.
const std::shared_ptr<const ResolveHooks>& default_resolve_hooks();

// The context's table, or the defaults when none is installed.
const ResolveHooks& hooks_of(const AnalysisContext& ctx);

}  // namespace orvane::engine::analysis::resolve
