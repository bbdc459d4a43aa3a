// A narrowing-hook table that forwards every row to another table (the production one) and
// times the rows, so a benchmark can tell narrowing's share of the IR build. Only the
// outermost row is timed: a row that runs inside another counts once.
// Header-only: a benchmark binary is one file linked with the engine.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/analysis/ir/narrowing_hooks.hpp"

namespace orvane::bench {

namespace timed_hooks {
// The hook signatures name the analysis and IR records unqualified, as the hook header does.
using namespace engine::analysis;
using namespace engine::analysis::ir;

// Measures narrowing by standing in front of another hook table: each row opens a Timed guard,
// hands its arguments to inner_ and returns that table's answer unchanged. The guard raises depth_
// on entry and lowers it on exit, so the clock runs from the first row entered until that same row
// ends. A nested row is seen here when inner_ reaches it through this object; a call inner_ makes
// directly on itself changes neither rows_ nor depth_, though its time stays inside the enclosing
// row. Totals build up over successive rows until reset().
class TimedNarrowingHooks final : public NarrowingHooks {
 public:
  // A null `inner` selects default_narrowing_hooks(). A table passed in is shared rather than
  // copied, and stays alive at least as long as this object.
  explicit TimedNarrowingHooks(std::shared_ptr<const NarrowingHooks> inner)
      : inner_(inner ? std::move(inner) : default_narrowing_hooks()) {}

  // Milliseconds spent in outermost rows, and how many rows ran (nested ones included).
  double narrowing_ms() const { return ms_; }
  // Rows are counted on entry, so a row still running is already included here, while its time
  // reaches narrowing_ms() only after it has ended.
  std::uint64_t rows() const { return rows_; }
  // Call this between builds, while no row is running. depth_ is left alone because it mirrors the
  // guards alive at that moment: zeroing it inside a row would let that guard's exit take it to
  // -1, and later rows would no longer be recognised as outermost. A reset during a row would
  // still receive that row's whole time when it ends.
  void reset() const {
    ms_ = 0;
    rows_ = 0;
  }

  // ---- every row forwarded and timed
  std::optional<std::uint64_t> push_typed_version(AnalysisContext& ctx, SymbolIndex symbol, core::ValueType type, ScopeIndex scope) const override {
    // The guard needs a name: an unnamed temporary would die at the semicolon, before the
    // forwarded call, and time nothing but itself. As a local it is destroyed after the return
    // value has been built, so the cost of producing the result is included. The other rows depend
    // on the same order.
    const Timed timed(*this);
    // `type` arrived by value and is not used again, so moving it hands on the caller's copy
    // instead of making a second one inside the timed span.
    return inner_->push_typed_version(ctx, symbol, std::move(type), scope);
  }
  std::optional<std::uint64_t> push_truthy_version(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope) const override {
    const Timed timed(*this);
    return inner_->push_truthy_version(ctx, symbol, scope);
  }
  std::optional<std::uint64_t> push_narrowed_version(AnalysisContext& ctx, SymbolIndex symbol, core::ValueType type, ScopeIndex scope) const override {
    const Timed timed(*this);
    return inner_->push_narrowed_version(ctx, symbol, std::move(type), scope);
  }
  std::optional<std::uint64_t> push_excluded_version(AnalysisContext& ctx, SymbolIndex symbol, core::ValueType type, ScopeIndex scope) const override {
    const Timed timed(*this);
    return inner_->push_excluded_version(ctx, symbol, std::move(type), scope);
  }
  std::optional<std::vector<ConditionFact>> condition_facts_lookup(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope) const override {
    // A lookup, a computation and a store called one after another from outside any row count as
    // three rows and three timed spans, since each of them starts at depth 0.
    const Timed timed(*this);
    return inner_->condition_facts_lookup(ctx, condition, scope);
  }
  std::vector<ConditionFact> compute_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope) const override {
    const Timed timed(*this);
    return inner_->compute_condition_facts(ctx, condition, scope);
  }
  void condition_facts_store(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope, const std::vector<ConditionFact>& facts) const override {
    const Timed timed(*this);
    inner_->condition_facts_store(ctx, condition, scope, facts);
  }
  std::vector<ConditionFact> falsy_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope) const override {
    const Timed timed(*this);
    // This row has the same signature as compute_condition_facts, so forwarding to the wrong one
    // would compile and silently change the facts. The name after `inner_->` has to match the
    // row's own name.
    return inner_->falsy_condition_facts(ctx, condition, scope);
  }
  std::vector<PathFact> truthy_path_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope) const override {
    const Timed timed(*this);
    return inner_->truthy_path_facts(ctx, condition, scope);
  }
  std::vector<PathFact> falsy_path_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope) const override {
    const Timed timed(*this);
    return inner_->falsy_path_facts(ctx, condition, scope);
  }
  std::optional<ConditionFact> true_side_fact(AnalysisContext& ctx, const syntax::AstExpr& operand, ScopeIndex scope) const override {
    const Timed timed(*this);
    return inner_->true_side_fact(ctx, operand, scope);
  }
  std::optional<ConditionFact> false_side_fact(AnalysisContext& ctx, const syntax::AstExpr& operand, ScopeIndex scope) const override {
    const Timed timed(*this);
    return inner_->false_side_fact(ctx, operand, scope);
  }
  FactLists narrow_call_arguments(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope, bool polarity) const override {
    const Timed timed(*this);
    return inner_->narrow_call_arguments(ctx, condition, scope, polarity);
  }
  FactLists guard_facts_for_call(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope, bool polarity) const override {
    const Timed timed(*this);
    return inner_->guard_facts_for_call(ctx, condition, scope, polarity);
  }
  core::FlavorSet and_chain_flavor_set(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope) const override {
    const Timed timed(*this);
    return inner_->and_chain_flavor_set(ctx, condition, scope);
  }
  std::vector<SymbolIndex> related_symbols(const AnalysisContext& ctx, SymbolIndex symbol) const override {
    // The guard keeps its counts in this object and not in the context, so rows that take a const
    // context, const data or no context at all are timed in the same way.
    const Timed timed(*this);
    return inner_->related_symbols(ctx, symbol);
  }
  void narrow_correlated_symbols(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope) const override {
    const Timed timed(*this);
    inner_->narrow_correlated_symbols(ctx, symbol, scope);
  }
  SecretFactsRef walk_secret_context(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope, bool polarity) const override {
    const Timed timed(*this);
    return inner_->walk_secret_context(ctx, condition, scope, polarity);
  }
  SecretFactsRef cached_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope, bool polarity) const override {
    const Timed timed(*this);
    return inner_->cached_condition_facts(ctx, condition, scope, polarity);
  }
  void store_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope, bool polarity, SecretFactsRef facts) const override {
    const Timed timed(*this);
    inner_->store_condition_facts(ctx, condition, scope, polarity, facts);
  }
  void record_secret_range(AnalysisContext& ctx, const SecretFactsRef& facts, ScopeIndex scope, TextSize start, TextSize end) const override {
    const Timed timed(*this);
    inner_->record_secret_range(ctx, facts, scope, start, end);
  }
  void record_secret_context_for_block(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex lookup_scope, ScopeIndex target_scope, bool polarity, TextSize start, TextSize end) const override {
    const Timed timed(*this);
    // The two scopes share one type, and so do `start` and `end`; the compiler would not notice a
    // swapped pair, so the order must follow the signature.
    inner_->record_secret_context_for_block(ctx, condition, lookup_scope, target_scope, polarity, start, end);
  }
  void record_condition_secret_context(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope, std::optional<syntax::AstExpr> value) const override {
    const Timed timed(*this);
    // Moving an optional that holds nothing still hands on an empty one, so the inner row can tell
    // that there was no value.
    inner_->record_condition_secret_context(ctx, symbol, scope, std::move(value));
  }
  void record_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex lookup_scope, ScopeIndex target_scope, bool polarity) const override {
    const Timed timed(*this);
    inner_->record_condition_facts(ctx, condition, lookup_scope, target_scope, polarity);
  }
  void record_comparison_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex lookup_scope, ScopeIndex target_scope, bool polarity) const override {
    const Timed timed(*this);
    inner_->record_comparison_facts(ctx, condition, lookup_scope, target_scope, polarity);
  }
  void record_false_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope) const override {
    const Timed timed(*this);
    inner_->record_false_condition_facts(ctx, condition, scope);
  }
  void record_assert_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope) const override {
    const Timed timed(*this);
    inner_->record_assert_facts(ctx, condition, scope);
  }
  void record_target_assignment(AnalysisContext& ctx, const FactTarget& key, ScopeIndex scope, ExprId value) const override {
    const Timed timed(*this);
    inner_->record_target_assignment(ctx, key, scope, value);
  }
  // `name` is a view and its text is not copied here, so the caller's characters must stay alive
  // until the row returns.
  void record_assignment_aliases(AnalysisContext& ctx, SymbolIndex symbol, std::string_view name, std::optional<syntax::AstExpr> value, ScopeIndex scope, bool declaration) const override {
    const Timed timed(*this);
    inner_->record_assignment_aliases(ctx, symbol, name, std::move(value), scope, declaration);
  }
  void fact_path_non_nil_plain(AnalysisContext& ctx, std::span<const std::string> names, ScopeIndex scope) const override {
    const Timed timed(*this);
    // The span refers to the caller's strings without owning them. An empty span is forwarded too
    // and still counts as a row.
    inner_->fact_path_non_nil_plain(ctx, names, scope);
  }
  bool has_flow_fact(const AnalysisData& data, SymbolIndex symbol, ScopeIndex scope) const override {
    // An outermost query costs two clock reads, which can be a visible part of the measured time
    // when the query itself is short; a nested one costs only counter updates.
    const Timed timed(*this);
    return inner_->has_flow_fact(data, symbol, scope);
  }
  void reset_symbol_facts(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope) const override {
    const Timed timed(*this);
    inner_->reset_symbol_facts(ctx, symbol, scope);
  }
  model::TargetSet collect_assignment_targets(const AnalysisContext& ctx, ScopeIndex scope) const override {
    const Timed timed(*this);
    return inner_->collect_assignment_targets(ctx, scope);
  }
  FactEntryMap assignment_target_entries(const AnalysisData& data, ScopeIndex scope,
                                         const model::TargetSet& targets) const override {
    const Timed timed(*this);
    return inner_->assignment_target_entries(data, scope, targets);
  }
  void record_assignment_facts(AnalysisContext& ctx, ScopeIndex scope, const model::TargetSet& targets,
                               const FactEntryMap& before, TextSize offset) const override {
    const Timed timed(*this);
    // `targets` and `before` go on by reference, so the inner row sees the caller's own objects
    // and no copy is added to the measured time.
    inner_->record_assignment_facts(ctx, scope, targets, before, offset);
  }
  std::optional<ConjunctNameSets> conjunct_name_sets(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope) const override {
    const Timed timed(*this);
    return inner_->conjunct_name_sets(ctx, condition, scope);
  }
  std::optional<std::vector<std::string>> unset_tested_path(const syntax::AstExpr& condition) const override {
    const Timed timed(*this);
    return inner_->unset_tested_path(condition);
  }
  std::optional<SymbolIndex> nil_tested_name(const AnalysisData& data, const syntax::AstExpr& condition, ScopeIndex scope) const override {
    const Timed timed(*this);
    return inner_->nil_tested_name(data, condition, scope);
  }
  std::vector<NegatedFact> negated_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope) const override {
    const Timed timed(*this);
    return inner_->negated_condition_facts(ctx, condition, scope);
  }
  std::vector<NegatedFact> facts_kept_by_block(AnalysisContext& ctx, std::vector<NegatedFact> facts, const syntax::SyntaxNode& block) const override {
    const Timed timed(*this);
    // The list is moved into the inner row, so its elements are not copied here and `facts` must
    // not be read after this call.
    return inner_->facts_kept_by_block(ctx, std::move(facts), block);
  }
  std::vector<NegatedFact> while_exit_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope) const override {
    const Timed timed(*this);
    return inner_->while_exit_facts(ctx, condition, scope);
  }
  std::vector<FunctionIndex> guard_call_targets(const AnalysisData& data, const syntax::SyntaxNode& call, ScopeIndex scope) const override {
    const Timed timed(*this);
    return inner_->guard_call_targets(data, call, scope);
  }
  std::uint8_t find_flavor_guard(AnalysisContext& ctx, SymbolIndex symbol, std::uint8_t current, std::uint8_t guard_flag, std::optional<syntax::AstExpr> value, std::uint8_t callee_byte) const override {
    const Timed timed(*this);
    // `current`, `guard_flag` and `callee_byte` are all plain bytes, so a wrong order would
    // compile and pass the wrong flag.
    return inner_->find_flavor_guard(ctx, symbol, current, guard_flag, std::move(value), callee_byte);
  }
  std::uint8_t update_field_flavor_flag(AnalysisContext& ctx, TableIndex table, std::string_view field, std::uint8_t current, std::uint8_t statement_flag, std::optional<syntax::AstExpr> value) const override {
    const Timed timed(*this);
    return inner_->update_field_flavor_flag(ctx, table, field, current, statement_flag, std::move(value));
  }
  std::optional<std::uint8_t> callee_flavor_guard(const AnalysisData& data, const syntax::SyntaxNode& call, ScopeIndex scope) const override {
    const Timed timed(*this);
    // An empty optional and a byte of 0 are different answers, so the optional is returned whole
    // and not reduced to a number.
    return inner_->callee_flavor_guard(data, call, scope);
  }
  std::optional<ForwardingCall> forwarding_call_of(const syntax::SyntaxNode& function, bool method) const override {
    const Timed timed(*this);
    return inner_->forwarding_call_of(function, method);
  }
  std::optional<core::SecretGuard> function_guard_binding(AnalysisContext& ctx, const ForwardingCall& call, ScopeIndex scope) const override {
    const Timed timed(*this);
    return inner_->function_guard_binding(ctx, call, scope);
  }
  std::optional<core::InferredGuard> infer_function_guard(const syntax::SyntaxNode& function, bool method) const override {
    // A row added to NarrowingHooks needs an override of this shape as well. Without one, this
    // class either stays abstract or runs the base class's body in place of the inner table's,
    // untimed.
    const Timed timed(*this);
    return inner_->infer_function_guard(function, method);
  }

 private:
  using Clock = std::chrono::steady_clock;

  // Adds the time of the outermost row to the total.
  class Timed {
   public:
    explicit Timed(const TimedNarrowingHooks& hooks) : hooks_(hooks) {
      ++hooks_.rows_;
      // The test uses the depth before this row: 0 means no other row is open, so the clock
      // starts. Reading it last keeps the counter updates above out of the measured time.
      if (hooks_.depth_++ == 0) start_ = Clock::now();
    }
    // Also runs when the inner row leaves by an exception, so depth_ returns to its earlier value
    // and later rows are still timed.
    ~Timed() {
      // With an outer row of 5 ms that contains a nested one of 2 ms, depth_ goes 1, 2, 1, 0. The
      // nested exit finds 1 and adds nothing; the outer exit finds 0 and adds 5, so ms_ grows by 5
      // and rows_ by 2.
      if (--hooks_.depth_ == 0)
        hooks_.ms_ += std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
    }
    // A copy would lower depth_ a second time for a single entry, so guards cannot be copied.
    Timed(const Timed&) = delete;
    Timed& operator=(const Timed&) = delete;

   private:
    const TimedNarrowingHooks& hooks_;
    // Set for the outermost guard only. A nested guard leaves it at the clock's epoch and never
    // reads it.
    Clock::time_point start_{};
  };

  // Points to a const table, which is enough because the rows are const.
  std::shared_ptr<const NarrowingHooks> inner_;
  // The hook rows are const; a table serves one build at a time on one thread.
  mutable double ms_ = 0;
  // Includes nested rows while ms_ covers outermost spans, so ms_ divided by rows_ is not the mean
  // time of a timed row.
  mutable std::uint64_t rows_ = 0;
  // Number of Timed guards alive now; 0 whenever no row is running. The updates are not
  // synchronised, so two threads sharing a table would corrupt both depth and totals.
  mutable int depth_ = 0;
};

}  // namespace timed_hooks

using timed_hooks::TimedNarrowingHooks;

}  // namespace orvane::bench
