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

  // ---- the per-file driver's deferred lookups
  // True while this file is analysed on behalf of another file's deferred lookup (default: false).
  virtual bool deferred_context_active() const;
  // The store's shared function ids of this file's path to the file's functions at the
  // same start offsets (default: empty).
  virtual IdMap<FunctionIndex, FunctionIndex> file_index_ids_for_path(const AnalysisContext& ctx) const;
  // Fills the shared global's entry of deferred_global_types (default: nothing).
  virtual void seed_deferred_global_type(AnalysisContext& ctx, SymbolIndex symbol) const;
  // The cross-file type of a shared expression joined with its writers' types (default: none).
  virtual std::optional<core::ValueType> deferred_type_for_call_site(AnalysisContext& ctx, ExprId expr) const;
};

// The shared table with every default answer.
const std::shared_ptr<const ResolveHooks>& default_resolve_hooks();

// The context's table, or the defaults when none is installed.
const ResolveHooks& hooks_of(const AnalysisContext& ctx);

}  // namespace orvane::engine::analysis::resolve
