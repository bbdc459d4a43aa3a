// A resolve-hook table that forwards every row to another table (the production one) and
// times call resolution's rows: single calls, the deferred call effects and backward
// parameter inference. Only the outermost of those rows is timed, so nested calls (an
// argument that is itself a call, a call resolved by backward inference) count once.
// Header-only: a benchmark binary is one file linked with the engine.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/analysis/resolve/resolve_hooks.hpp"

namespace orvane::bench {

namespace timed_hooks {
// The hook signatures name the analysis records unqualified, as the hook header does.
using namespace engine::analysis;
using namespace engine::analysis::resolve;

// What the timed rows did during one resolution.
struct CallHookFigures {
  // Every resolve_call, nested ones included.
  std::uint64_t resolve_call_invocations = 0;
  // Outermost time of each row: a row running inside another timed row is not counted again.
  double resolve_call_ms = 0;
  // Covers the whole outermost run, including any resolve_call made inside it. A run of 10 ms with
  // a 4 ms call inside adds 10 here and nothing to resolve_call_ms.
  double deferred_effects_ms = 0;
  // Stays unchanged when the inference runs inside a resolve_call; that time then belongs to
  // resolve_call_ms.
  double backward_inference_ms = 0;
  // Counts nested runs too, so it can be above zero while the matching time is still 0.
  std::uint64_t deferred_effects_runs = 0;
  std::uint64_t backward_inference_runs = 0;
  // Allocations made inside outermost resolve_call rows (0 without a counter).
  std::size_t resolve_call_allocations = 0;

  // The three times can be added without overlap, because a span of time goes to the one row that
  // was outermost during it. Outermost spans of 10, 3 and 2 ms give 15.
  double call_resolution_ms() const { return resolve_call_ms + deferred_effects_ms + backward_inference_ms; }
};

// Three rows share one depth_, so whichever of them is entered first owns the time until it
// returns, even if the others run inside it. The remaining rows forward without touching depth_:
// their time is counted when they run inside a timed row and is left out otherwise. A timed row
// reached from an untimed one at depth 0 is therefore outermost.
class TimedResolveHooks final : public ResolveHooks {
 public:
  using AllocationCount = std::size_t (*)();

  // A null `inner` selects default_resolve_hooks(). `allocations` should return a running total,
  // since only the difference between two readings is used; when it is null, allocation counting
  // is skipped.
  explicit TimedResolveHooks(std::shared_ptr<const ResolveHooks> inner, AllocationCount allocations = nullptr)
      : inner_(inner ? std::move(inner) : default_resolve_hooks()),
        allocations_(allocations) {}

  // Returns a reference to the live figures, not a snapshot: later rows change what it shows, and
  // it is valid only while this table exists. The figures are not reset anywhere in this class, so
  // a separate measurement needs a new table or the difference of two copies.
  const CallHookFigures& figures() const { return figures_; }

  // ---- the timed rows
  std::optional<core::ValueType> resolve_call(AnalysisContext& ctx, ExprId id, Expr::Call& call) const override {
    // Counted before the depth test, so nested calls are included although their time is not added
    // separately.
    ++figures_.resolve_call_invocations;
    // The enclosing timed row already covers this call's time, so a nested call is forwarded
    // without reading the clock or the allocation counter. Its allocations are included in the
    // figures when that enclosing row is a resolve_call, and are not recorded when it is one of
    // the other two.
    if (depth_ > 0) return inner_->resolve_call(ctx, id, call);
    // Read before the clock starts, so this reading is not part of the measured time. The second
    // reading happens while the scope is still open and is part of it.
    const std::size_t allocs_before = allocations_ ? allocations_() : 0;
    Outermost scope(*this, figures_.resolve_call_ms);
    // Kept in a local because the counter has to be read after the inner call and before
    // returning. If the call throws, the time is still added by the scope but the allocations are
    // not.
    std::optional<core::ValueType> type = inner_->resolve_call(ctx, id, call);
    // With readings of 1000 before and 1250 after, 250 is added, nested calls included.
    if (allocations_) figures_.resolve_call_allocations += allocations_() - allocs_before;
    return type;
  }
  bool resolve_deferred_call_effects(AnalysisContext& ctx) const override {
    ++figures_.deferred_effects_runs;
    // At depth above 0 the run has been counted, but its time is left to the row that encloses it.
    if (depth_ > 0) return inner_->resolve_deferred_call_effects(ctx);
    // The second argument selects which total receives the time. The scope must be a named local
    // so that it lives until the result has been produced.
    Outermost scope(*this, figures_.deferred_effects_ms);
    return inner_->resolve_deferred_call_effects(ctx);
  }
  IdMap<SymbolIndex, ParamUseEvidence> infer_backward_param_types(AnalysisContext& ctx,
                                                                  const IdSet<SymbolIndex>& candidates) const override {
    ++figures_.backward_inference_runs;
    // Inference started by another timed row takes this path. Opening a second scope here would
    // put the same milliseconds into two totals and make call_resolution_ms() too large.
    if (depth_ > 0) return inner_->infer_backward_param_types(ctx, candidates);
    Outermost scope(*this, figures_.backward_inference_ms);
    return inner_->infer_backward_param_types(ctx, candidates);
  }

  // ---- every other row forwarded as is
  core::ValueType widen_deferred_type(const core::ValueType& type, const core::ValueType& widening) const override {
    // Forwarded without a guard, as are the rows below. A row added to ResolveHooks needs an
    // override here too, or this class stays abstract or uses the base class's body in place of
    // the inner table's.
    return inner_->widen_deferred_type(type, widening);
  }
  std::optional<core::ValueType> meet_types(const core::ValueType& a, const core::ValueType& b,
                                            const TypeAcceptance& accept) const override {
    return inner_->meet_types(a, b, accept);
  }
  std::vector<std::uint32_t> param_use_marks(const AnalysisContext& ctx, const ParamUseEvidence& evidence,
                                             const core::ValueType& merged) const override {
    return inner_->param_use_marks(ctx, evidence, merged);
  }
  std::vector<core::ValueType> fitting_compared_literals(const AnalysisContext& ctx, const ParamUseEvidence& evidence,
                                                         const core::ValueType& merged) const override {
    return inner_->fitting_compared_literals(ctx, evidence, merged);
  }
  bool version_traces_to_initial(const AnalysisContext& ctx, SymbolIndex symbol,
                                 std::uint64_t version) const override {
    return inner_->version_traces_to_initial(ctx, symbol, version);
  }
  std::optional<VersionKey> candidate_param_ref(const AnalysisContext& ctx, ExprId expr,
                                                const IdSet<SymbolIndex>& candidates) const override {
    return inner_->candidate_param_ref(ctx, expr, candidates);
  }
  bool value_reaches_statement(const syntax::SyntaxTree& tree, std::uint32_t node) const override {
    return inner_->value_reaches_statement(tree, node);
  }
  void deferred_global_symbol_type(AnalysisContext& ctx, std::uint64_t id) const override {
    inner_->deferred_global_symbol_type(ctx, id);
  }
  bool deferred_context_active() const override { return inner_->deferred_context_active(); }
  IdMap<FunctionIndex, FunctionIndex> file_index_ids_for_path(const AnalysisContext& ctx) const override {
    return inner_->file_index_ids_for_path(ctx);
  }
  void seed_deferred_global_type(AnalysisContext& ctx, SymbolIndex symbol) const override {
    inner_->seed_deferred_global_type(ctx, symbol);
  }
  std::optional<core::ValueType> deferred_type_for_call_site(AnalysisContext& ctx, ExprId expr) const override {
    return inner_->deferred_type_for_call_site(ctx, expr);
  }
  std::vector<ExprId> table_stored_values(AnalysisContext& ctx, TableIndex table) const override {
    return inner_->table_stored_values(ctx, table);
  }
  core::ValueType substitute_type_vars(AnalysisContext& ctx, const core::ValueType& type,
                                       const BindingMap& bindings) const override {
    return inner_->substitute_type_vars(ctx, type, bindings);
  }
  std::vector<core::ValueType> collect_self_type_args(AnalysisContext& ctx, ExprId expr) const override {
    return inner_->collect_self_type_args(ctx, expr);
  }
  void resolve_prescan_expression(AnalysisContext& ctx, const engine::annotations::AnnotationType& annotation,
                                  std::span<const GenericParam> generics, ExprId expr,
                                  BindingMap& bindings) const override {
    // `bindings` is a non-const reference passed straight through, so what the inner row writes to
    // it reaches the caller's map.
    inner_->resolve_prescan_expression(ctx, annotation, generics, expr, bindings);
  }
  void settle_deferred_class_fields(AnalysisContext& ctx) const override { inner_->settle_deferred_class_fields(ctx); }
  void finish_deferred_globals(AnalysisContext& ctx) const override { inner_->finish_deferred_globals(ctx); }
  bool deferred_field_owner_lookup(AnalysisContext& ctx, TableIndex table, std::string_view name) const override {
    // This row and the three that follow have identical signatures, so a call forwarded to the
    // wrong one would compile; the names must agree.
    return inner_->deferred_field_owner_lookup(ctx, table, name);
  }
  bool deferred_field_write_lookup(AnalysisContext& ctx, TableIndex table, std::string_view name) const override {
    return inner_->deferred_field_write_lookup(ctx, table, name);
  }
  bool deferred_class_field_lookup(AnalysisContext& ctx, TableIndex table, std::string_view name) const override {
    return inner_->deferred_class_field_lookup(ctx, table, name);
  }
  bool deferred_method_owner_check(AnalysisContext& ctx, TableIndex table, std::string_view name) const override {
    return inner_->deferred_method_owner_check(ctx, table, name);
  }
  std::optional<std::string> unique_lua_writer(const PreResolvedGlobals& store,
                                               std::string_view class_name) const override {
    return inner_->unique_lua_writer(store, class_name);
  }
  std::vector<HarvestFieldWrite> harvest_field_writes(AnalysisContext& ctx) const override {
    return inner_->harvest_field_writes(ctx);
  }
  std::optional<core::ValueType> harvest_written_type(const AnalysisContext& ctx,
                                                      const core::ValueType& type) const override {
    return inner_->harvest_written_type(ctx, type);
  }
  core::ValueType harvest_class_fields(AnalysisContext& ctx, const FieldWriteAccumulation& writes,
                                       const core::ValueType& base) const override {
    return inner_->harvest_class_fields(ctx, writes, base);
  }
  bool shared_field_open_for_files(const AnalysisContext& ctx, const FieldInfo& field, std::string_view class_name,
                                   std::string_view field_name) const override {
    // Both names are string views, so their order is not checked by the compiler: the class comes
    // first, then the field.
    return inner_->shared_field_open_for_files(ctx, field, class_name, field_name);
  }
  IdSet<ExprId> cross_file_eligible_calls(const AnalysisContext& ctx) const override {
    return inner_->cross_file_eligible_calls(ctx);
  }
  DeferredFieldType resolve_deferred_field_type(AnalysisContext& ctx, std::string_view class_name,
                                                std::string_view field) const override {
    return inner_->resolve_deferred_field_type(ctx, class_name, field);
  }
  std::optional<core::ValueType> resolve_deferred_field_fallback(AnalysisContext& ctx, std::string_view class_name,
                                                                 std::string_view field) const override {
    return inner_->resolve_deferred_field_fallback(ctx, class_name, field);
  }
  std::optional<TableIndex> deferred_field_map_table(AnalysisContext& ctx, std::string_view class_name,
                                                     std::string_view field) const override {
    return inner_->deferred_field_map_table(ctx, class_name, field);
  }
  std::optional<TableIndex> find_symbol_with_field_name(const AnalysisContext& ctx, TableIndex table,
                                                        std::string_view name) const override {
    return inner_->find_symbol_with_field_name(ctx, table, name);
  }
  std::optional<core::ValueType> resolve_deferred_by_name(const AnalysisContext& ctx, std::string_view class_name,
                                                          std::string_view name) const override {
    return inner_->resolve_deferred_by_name(ctx, class_name, name);
  }
  std::optional<CorrelatedGroup> correlated_group_of(const AnalysisContext& ctx, SymbolIndex symbol,
                                                     ScopeIndex scope) const override {
    return inner_->correlated_group_of(ctx, symbol, scope);
  }
  CorrelationKind correlated_callee_kind(const AnalysisContext& ctx, ExprId callee) const override {
    return inner_->correlated_callee_kind(ctx, callee);
  }
  std::optional<ExprId> symbol_version_in_force(const AnalysisContext& ctx, SymbolIndex symbol,
                                                ScopeIndex scope) const override {
    return inner_->symbol_version_in_force(ctx, symbol, scope);
  }
  BindingMap field_generic_bindings(AnalysisContext& ctx, ExprId receiver, TableIndex table,
                                    std::string_view name) const override {
    return inner_->field_generic_bindings(ctx, receiver, table, name);
  }
  bool receiver_secret_cleared(AnalysisContext& ctx, const core::ValueType& type, ExprId receiver,
                               TextSize position) const override {
    return inner_->receiver_secret_cleared(ctx, type, receiver, position);
  }
  bool call_secret_cleared(AnalysisContext& ctx, FunctionIndex function, std::span<const ExprId> args,
                           TextSize position, bool is_method) const override {
    return inner_->call_secret_cleared(ctx, function, args, position, is_method);
  }
  bool call_preconditions_satisfied(AnalysisContext& ctx, FunctionIndex function, std::span<const ExprId> args,
                                    TextSize position, bool is_method) const override {
    // Takes the same arguments as call_secret_cleared and also returns bool, so a mix-up between
    // the two would go unnoticed at compile time.
    return inner_->call_preconditions_satisfied(ctx, function, args, position, is_method);
  }

 private:
  using Clock = std::chrono::steady_clock;

  // Adds the time of one outermost row to `total` when it ends, exceptions included.
  class Outermost {
   public:
    // Does not test the depth itself: the rows create it only when depth_ is 0. `total` must
    // outlive the scope, which holds because it is a field of the same table's figures_.
    Outermost(const TimedResolveHooks& hooks, double& total) : hooks_(hooks), total_(total), start_(Clock::now()) {
      // From here on, timed rows called through this table take their nested path.
      ++hooks_.depth_;
    }
    // Adds the time without a condition, unlike a guard that is created for nested rows as well. A
    // row that starts at 2 ms and ends at 9 ms adds 7 to its total.
    ~Outermost() {
      --hooks_.depth_;
      total_ += std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
    }
    // A copy would lower depth_ twice and add the same span twice.
    Outermost(const Outermost&) = delete;
    Outermost& operator=(const Outermost&) = delete;

   private:
    const TimedResolveHooks& hooks_;
    // Bound to the total of the row that opened the scope, which lets one class serve all three.
    // It can be written from const rows because figures_ is mutable.
    double& total_;
    Clock::time_point start_;
  };

  // Shared ownership keeps the inner table alive for as long as rows can be forwarded to it.
  std::shared_ptr<const ResolveHooks> inner_;
  // Null when the benchmark does not count allocations; resolve_call tests it before both
  // readings.
  AllocationCount allocations_;
  // The hook rows are const; a table serves one context on one thread.
  mutable CallHookFigures figures_;
  // Either 0 or 1, since nested rows do not raise it; 1 means a timed row is open.
  mutable int depth_ = 0;
};

}  // namespace timed_hooks

using timed_hooks::CallHookFigures;
using timed_hooks::TimedResolveHooks;

}  // namespace orvane::bench
