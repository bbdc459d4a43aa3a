// ResolveHooks: what type resolution asks of call resolution, narrowing and the
// deferred cross-file resolution, which are built above it. The defaults give the
// least behaviour (no type, empty, "no"); the pipeline installs the production
// table and tests install fakes per context (ResolveState::hooks).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// Whether a candidate type may stand where the other is expected.
using TypeAcceptance = std::function<bool(const core::ValueType& candidate, const core::ValueType& other)>;

class ResolveHooks {
 public:
  virtual ~ResolveHooks() = default;

  // ---- call resolution
  // The type of a call expression; `call` is a copy of the expression the hook may update.
  virtual std::optional<core::ValueType> resolve_call(AnalysisContext& ctx, ExprId id, Expr::Call& call) const;

  // ---- deferred cross-file resolution
  // A call's type widened with what lowering recorded for it; the default keeps literals.
  virtual core::ValueType widen_deferred_type(const core::ValueType& type, const core::ValueType& widening) const;
  // ---- call resolution: the whole-file steps of an iteration (filled by call resolution)
  // Applies the effects calls recorded while they were resolved; true when that changed
  // anything (default: false).
  virtual bool resolve_deferred_call_effects(AnalysisContext& ctx) const;
  // What the uses and call sites of each candidate parameter say (default: nothing).
  virtual IdMap<SymbolIndex, ParamUseEvidence> infer_backward_param_types(AnalysisContext& ctx,
                                                                          const IdSet<SymbolIndex>& candidates) const;
  // What two types have in common, none when nothing (default: `a` when equal, else none).
  virtual std::optional<core::ValueType> meet_types(const core::ValueType& a, const core::ValueType& b,
                                                    const TypeAcceptance& accept) const;
  // The positions of the evidence's field reads that `merged` does not explain (default: none).
  virtual std::vector<std::uint32_t> param_use_marks(const AnalysisContext& ctx, const ParamUseEvidence& evidence,
                                                     const core::ValueType& merged) const;
  // The compared literal types that fit `merged`, in order (default: none).
  virtual std::vector<core::ValueType> fitting_compared_literals(const AnalysisContext& ctx,
                                                                 const ParamUseEvidence& evidence,
                                                                 const core::ValueType& merged) const;
  // The version still holds the value the symbol had on entry (default: false).
  virtual bool version_traces_to_initial(const AnalysisContext& ctx, SymbolIndex symbol,
                                         std::uint64_t version) const;
  // The candidate whose reference lies under the narrowing views of `expr` (default: none).
  virtual std::optional<VersionKey> candidate_param_ref(const AnalysisContext& ctx, ExprId expr,
                                                        const IdSet<SymbolIndex>& candidates) const;
  // The value of the node may become the value of the statement around it (default: false).
  virtual bool value_reaches_statement(const syntax::SyntaxTree& tree, std::uint32_t node) const;

  // ---- the per-file driver (filled by cross-file resolution)
  // Settles a shared record's cross-file facts before it is read (default: nothing).
  virtual void deferred_global_symbol_type(AnalysisContext& ctx, std::uint64_t id) const;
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
  // The value expressions that functions receiving the table store into it (call
  // resolution); the default: none.
  virtual std::vector<ExprId> table_stored_values(AnalysisContext& ctx, TableIndex table) const;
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

  // ---- the phase after the iterations (filled by cross-file resolution)
  // Copies harvested cross-file field types into the file's class tables (default: nothing).
  virtual void settle_deferred_class_fields(AnalysisContext& ctx) const;
  // Inside a deferred analysis, resolves the globals the file reads (default: nothing).
  virtual void finish_deferred_globals(AnalysisContext& ctx) const;

  // ---- call resolution: generic field reads
  // The type-variable bindings `table` gives its field `name` when read through
  // `receiver` (default: none).
  virtual BindingMap field_generic_bindings(AnalysisContext& ctx, ExprId receiver, TableIndex table,
                                            std::string_view name) const;
  // ---- narrowing: the secret context
  // The secret context at `position` clears the restrictions of the receiver's
  // value (default: false).
  virtual bool receiver_secret_cleared(AnalysisContext& ctx, const core::ValueType& type, ExprId receiver,
                                       TextSize position) const;
};

// The shared table with every default answer.
const std::shared_ptr<const ResolveHooks>& default_resolve_hooks();

// The context's table, or the defaults when none is installed.
const ResolveHooks& hooks_of(const AnalysisContext& ctx);

}  // namespace orvane::engine::analysis::resolve
