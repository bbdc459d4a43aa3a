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
#include <string>
#include <string_view>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/resolve/harvest_records.hpp"

namespace orvane::engine::analysis::resolve {

// Whether a candidate type may stand where the other is expected.
using TypeAcceptance = std::function<bool(const core::ValueType& candidate, const core::ValueType& other)>;

// A deferred field lookup's answer: not applicable, or applicable with a type or none.
struct DeferredFieldType {
  bool applicable = false;
  std::optional<core::ValueType> type;
  friend bool operator==(const DeferredFieldType&, const DeferredFieldType&) = default;
};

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

  // ---- the per-file driver's deferred field lookups (filled by cross-file resolution)
  // Each may analyse writer files and apply their facts to the context; true when the
  // field must be read again (default: false).
  virtual bool deferred_field_owner_lookup(AnalysisContext& ctx, TableIndex table, std::string_view name) const;
  virtual bool deferred_field_write_lookup(AnalysisContext& ctx, TableIndex table, std::string_view name) const;
  virtual bool deferred_class_field_lookup(AnalysisContext& ctx, TableIndex table, std::string_view name) const;
  virtual bool deferred_method_owner_check(AnalysisContext& ctx, TableIndex table, std::string_view name) const;
  // The one writer file of the class whose name ends in ".lua" (default: none).
  virtual std::optional<std::string> unique_lua_writer(const PreResolvedGlobals& store,
                                                       std::string_view class_name) const;
  // The file's own field writes as the harvest for other files records them (default: none).
  virtual std::vector<HarvestFieldWrite> harvest_field_writes(AnalysisContext& ctx) const;
  // A resolved, widened written type as the harvest stores it; none for nil (default: none).
  virtual std::optional<core::ValueType> harvest_written_type(const AnalysisContext& ctx,
                                                              const core::ValueType& type) const;
  // The field type other files see, merged from the writes and the base type (default: the base).
  virtual core::ValueType harvest_class_fields(AnalysisContext& ctx, const FieldWriteAccumulation& writes,
                                              const core::ValueType& base) const;
  // The shared class field may take its type from workspace files (default: false).
  virtual bool shared_field_open_for_files(const AnalysisContext& ctx, const FieldInfo& field,
                                           std::string_view class_name, std::string_view field_name) const;

  // ---- call resolution (filled by call resolution)
  // The call expressions whose method reads may ask cross-file writers (default: none).
  virtual IdSet<ExprId> cross_file_eligible_calls(const AnalysisContext& ctx) const;

  // ---- class fields other files write (the per-file driver and the deferred resolution)
  // The class field's type as its other writers give it, for this file (default: not applicable).
  virtual DeferredFieldType resolve_deferred_field_type(AnalysisContext& ctx, std::string_view class_name,
                                                        std::string_view field) const;
  // The class field's type by the fallback lookup (default: none).
  virtual std::optional<core::ValueType> resolve_deferred_field_fallback(AnalysisContext& ctx,
                                                                         std::string_view class_name,
                                                                         std::string_view field) const;
  // The shared map table the class field holds (default: none).
  virtual std::optional<TableIndex> deferred_field_map_table(AnalysisContext& ctx, std::string_view class_name,
                                                             std::string_view field) const;
  // The table the symbol-field map relates to (table, name) (default: none).
  virtual std::optional<TableIndex> find_symbol_with_field_name(const AnalysisContext& ctx, TableIndex table,
                                                                std::string_view name) const;
  // The types the writer files store for the member `member` of the shared table named
  // `owner` (default: none).
  virtual std::optional<std::vector<core::ValueType>> resolve_deferred_call(const AnalysisContext& ctx,
                                                                            std::string_view owner,
                                                                            std::string_view member) const;
  // A class field's type from the class's writer files (default: none).
  virtual std::optional<core::ValueType> resolve_deferred_by_name(const AnalysisContext& ctx,
                                                                  std::string_view class_name,
                                                                  std::string_view name) const;
  // ---- narrowing's queries on call results (filled by narrowing)
  // The results of one call that the symbol and its partners still hold in the scope
  // (default: none).
  virtual std::optional<CorrelatedGroup> correlated_group_of(const AnalysisContext& ctx, SymbolIndex symbol,
                                                             ScopeIndex scope) const;
  // Whether the callee's results go together (default: NoCorrelation).
  virtual CorrelationKind correlated_callee_kind(const AnalysisContext& ctx, ExprId callee) const;
  // The call whose result the symbol's version in force in the scope holds, through
  // references and narrowing views (default: none).
  virtual std::optional<ExprId> symbol_version_in_force(const AnalysisContext& ctx, SymbolIndex symbol,
                                                        ScopeIndex scope) const;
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
  // The function's secret predicates are unrestricted, or cleared by the guards in
  // force at `position` (default: false).
  virtual bool call_secret_cleared(AnalysisContext& ctx, FunctionIndex function, std::span<const ExprId> args,
                                   TextSize position, bool is_method) const;
  // Every precondition of the function is met by the secret context at `position`
  // (default: false).
  virtual bool call_preconditions_satisfied(AnalysisContext& ctx, FunctionIndex function,
                                            std::span<const ExprId> args, TextSize position, bool is_method) const;
};

// The shared table with every default answer.
const std::shared_ptr<const ResolveHooks>& default_resolve_hooks();

// The context's table, or the defaults when none is installed.
const ResolveHooks& hooks_of(const AnalysisContext& ctx);

}  // namespace orvane::engine::analysis::resolve
