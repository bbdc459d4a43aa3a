// The production narrowing hooks: each row forwards to the step that answers it.
#include "engine/analysis/narrowing/production_hooks.hpp"

#include "engine/analysis/narrowing/call_facts.hpp"
#include "engine/analysis/narrowing/condition_walks.hpp"
#include "engine/analysis/narrowing/fact_store.hpp"
#include "engine/analysis/narrowing/flavor_conditions.hpp"
#include "engine/analysis/narrowing/guard_functions.hpp"
#include "engine/analysis/narrowing/secret_context.hpp"
#include "engine/analysis/narrowing/secret_narrowing.hpp"
#include "engine/analysis/narrowing/syntax_scans.hpp"

namespace orvane::engine::analysis::narrowing {

namespace {

using syntax::AstExpr;
using syntax::SyntaxNode;

// The secret context an IR-side handle carries; an empty context for a foreign one.
SharedFacts<SecretContext> shared_context_of(const ir::SecretFactsRef& facts) {
  // Built on the first call and then shared, so a handle without a usable context costs no new
  // allocation. The pointee is const, so no holder can change it for the others.
  static const SharedFacts<SecretContext> empty = std::make_shared<const SecretContext>();
  // dynamic_cast gives null both for a null handle and for a facts object of another class, so the
  // two cases need no separate test.
  const auto* own = dynamic_cast<const SecretContextFacts*>(facts.get());
  // The second test covers a handle of the right class that carries a null context. Callers of
  // this function thus never get a null pointer.
  return own && own->context ? own->context : empty;
}

// Borrowing counterpart of shared_context_of: it touches no reference count, but the result is
// valid only while `facts` keeps its object alive. Only the empty fallback lives on after that.
const SecretContext& context_of(const ir::SecretFactsRef& facts) {
  static const SecretContext empty;
  const auto* own = dynamic_cast<const SecretContextFacts*>(facts.get());
  return own && own->context ? *own->context : empty;
}

// Puts a context behind the interface's handle type by moving the shared pointer; the context
// itself is not copied. Reading the handle back with shared_context_of gives the same object. A
// null context would produce a handle that is not null yet reads as empty, so callers that can
// have none must test first.
ir::SecretFactsRef wrap(SharedFacts<SecretContext> context) {
  return std::make_shared<const SecretContextFacts>(std::move(context));
}

// Adapter from the hook interface to the free functions of this folder. It has no data members, so
// one const instance can serve many analyses; what differs between them comes in with ctx or data
// on each call. The narrowing:: prefix in the bodies is needed: inside the class the method hides
// the free function of the same name, and an unqualified push_typed_version would call itself
// without end.
class ProductionNarrowingHooks final : public ir::NarrowingHooks {
 public:
  std::optional<std::uint64_t> push_typed_version(AnalysisContext& ctx, SymbolIndex symbol, core::ValueType type,
                                                  ScopeIndex scope) const override {
    return narrowing::push_typed_version(ctx, symbol, std::move(type), scope);
  }
  std::optional<std::uint64_t> push_truthy_version(AnalysisContext& ctx, SymbolIndex symbol,
                                                   ScopeIndex scope) const override {
    return narrowing::push_truthy_version(ctx, symbol, scope);
  }
  std::optional<std::uint64_t> push_narrowed_version(AnalysisContext& ctx, SymbolIndex symbol, core::ValueType type,
                                                     ScopeIndex scope) const override {
    // The interface has no parameter for the last flag, so each call through the hooks passes
    // false. Code that needs true has to call the free function directly.
    return narrowing::push_narrowed_version(ctx, symbol, std::move(type), scope, false);
  }
  std::optional<std::uint64_t> push_excluded_version(AnalysisContext& ctx, SymbolIndex symbol, core::ValueType type,
                                                     ScopeIndex scope) const override {
    // Passes false for the flag the interface leaves out, as push_narrowed_version does.
    return narrowing::push_excluded_version(ctx, symbol, std::move(type), scope, false);
  }

  // The optional keeps two answers apart: nullopt is no answer, while an empty list is an answer
  // without facts. A caller must test the optional, not the length of the list.
  std::optional<std::vector<ConditionFact>> condition_facts_lookup(AnalysisContext& ctx, const AstExpr& condition,
                                                                   ScopeIndex scope) const override {
    return narrowing::condition_facts_lookup(ctx, condition, scope);
  }
  std::vector<ConditionFact> compute_condition_facts(AnalysisContext& ctx, const AstExpr& condition,
                                                     ScopeIndex scope) const override {
    return narrowing::compute_condition_facts(ctx, condition, scope);
  }
  void condition_facts_store(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope,
                             const std::vector<ConditionFact>& facts) const override {
    narrowing::condition_facts_store(ctx, condition, scope, facts);
  }
  std::vector<ConditionFact> falsy_condition_facts(AnalysisContext& ctx, const AstExpr& condition,
                                                   ScopeIndex scope) const override {
    return narrowing::falsy_condition_facts(ctx, condition, scope);
  }
  std::vector<PathFact> truthy_path_facts(AnalysisContext& ctx, const AstExpr& condition,
                                          ScopeIndex scope) const override {
    return narrowing::truthy_path_facts(ctx, condition, scope);
  }
  std::vector<PathFact> falsy_path_facts(AnalysisContext& ctx, const AstExpr& condition,
                                         ScopeIndex scope) const override {
    return narrowing::falsy_path_facts(ctx, condition, scope);
  }
  std::optional<ConditionFact> true_side_fact(AnalysisContext& ctx, const AstExpr& operand,
                                              ScopeIndex scope) const override {
    return narrowing::true_side_fact(ctx, operand, scope);
  }
  std::optional<ConditionFact> false_side_fact(AnalysisContext& ctx, const AstExpr& operand,
                                               ScopeIndex scope) const override {
    return narrowing::false_side_fact(ctx, operand, scope);
  }
  ir::FactLists narrow_call_arguments(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope,
                                      bool polarity) const override {
    return narrowing::narrow_call_arguments(ctx, condition, scope, polarity);
  }
  ir::FactLists guard_facts_for_call(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope,
                                     bool polarity) const override {
    return narrowing::guard_facts_for_call(ctx, condition, scope, polarity);
  }
  core::FlavorSet and_chain_flavor_set(AnalysisContext& ctx, const AstExpr& condition,
                                       ScopeIndex scope) const override {
    // Forwards to the cached_ form, which the name of this row does not show.
    return narrowing::cached_and_chain_flavor_set(ctx, condition, scope);
  }
  std::vector<SymbolIndex> related_symbols(const AnalysisContext& ctx, SymbolIndex symbol) const override {
    return narrowing::related_symbols(ctx, symbol);
  }
  void narrow_correlated_symbols(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope) const override {
    narrowing::narrow_correlated_symbols(ctx, symbol, scope);
  }

  ir::SecretFactsRef walk_secret_context(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope,
                                         bool polarity) const override {
    // Calls condition_secret_context and not the free function that shares this row's name. That
    // one only adds to an accumulator, while this one looks in the cache first, walks on a miss
    // and stores the result. The returned handle shares the context instead of copying it.
    return wrap(narrowing::condition_secret_context(ctx, condition, scope, polarity));
  }
  ir::SecretFactsRef cached_condition_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope,
                                            bool polarity) const override {
    // The lookup goes by syntax node, scope and polarity, so the true and the false side of one
    // condition are separate answers.
    SharedFacts<SecretContext> hit = narrowing::cached_condition_facts(ctx, condition.node(), scope, polarity);
    // A miss has to come back as a null handle. Wrapping the null pointer would give a handle that
    // is not null and reads as an empty context, and the caller would take it for a stored answer
    // that the condition proves nothing.
    return hit ? wrap(std::move(hit)) : nullptr;
  }
  void store_condition_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope, bool polarity,
                             ir::SecretFactsRef facts) const override {
    // A null or foreign handle is stored as the shared empty context, so the cache is never given
    // a null pointer from here.
    narrowing::store_condition_facts(ctx, condition.node(), scope, polarity, shared_context_of(facts));
  }
  void record_secret_range(AnalysisContext& ctx, const ir::SecretFactsRef& facts, ScopeIndex scope, TextSize start,
                           TextSize end) const override {
    // The free function takes the context by value because it writes offsets into the entries. The
    // copy is made here, so the context behind the handle keeps its entries as they were. With a
    // foreign handle the context is empty and no range is recorded.
    narrowing::record_secret_range(ctx, context_of(facts), scope, start, end);
  }
  void record_secret_context_for_block(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex lookup_scope,
                                       ScopeIndex target_scope, bool polarity, TextSize start,
                                       TextSize end) const override {
    // Names in the condition are resolved in lookup_scope, while target_scope becomes the scope
    // from which the owner of the range is sought. Both are plain scope indexes, so the compiler
    // would not notice a swap.
    narrowing::record_secret_context_for_block(ctx, condition, lookup_scope, target_scope, polarity, start, end);
  }
  void record_condition_secret_context(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope,
                                       std::optional<AstExpr> value) const override {
    // A missing value is meaningful: it erases what was stored for the symbol, so the call must
    // not be skipped when there is no value.
    narrowing::record_condition_secret_context(ctx, symbol, scope, std::move(value));
  }

  void record_condition_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex lookup_scope,
                              ScopeIndex target_scope, bool polarity) const override {
    // The statement walk has no flavor row: the flavor facts come first here.
    narrowing::record_flavor_condition(ctx, condition, lookup_scope, target_scope, polarity);
    narrowing::record_condition_facts(ctx, condition, lookup_scope, target_scope, polarity);
  }
  void record_comparison_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex lookup_scope,
                               ScopeIndex target_scope, bool polarity) const override {
    narrowing::record_comparison_facts(ctx, condition, lookup_scope, target_scope, polarity);
  }
  void record_false_condition_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope) const override {
    narrowing::record_false_condition_facts(ctx, condition, scope);
  }
  bool failure_records_nothing(const AstExpr& condition) const override {
    // Takes the syntax alone, without context or scope, so the answer cannot depend on facts
    // recorded so far.
    return narrowing::failure_records_nothing(condition);
  }
  void record_assert_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope) const override {
    narrowing::record_assert_facts(ctx, condition, scope);
  }
  void record_target_assignment(AnalysisContext& ctx, const FactTarget& key, ScopeIndex scope,
                                ExprId value) const override {
    narrowing::record_target_assignment(ctx, key, scope, value);
  }
  void record_assignment_aliases(AnalysisContext& ctx, SymbolIndex symbol, std::string_view name,
                                 std::optional<AstExpr> value, ScopeIndex scope, bool declaration) const override {
    narrowing::record_assignment_aliases(ctx, symbol, name, std::move(value), scope, declaration);
  }
  void fact_path_non_nil_plain(AnalysisContext& ctx, std::span<const std::string> names,
                               ScopeIndex scope) const override {
    // The free function answers a bool, which is dropped here because the row returns void. Code
    // that needs the answer has to call the free function.
    narrowing::fact_path_non_nil_plain(ctx, names, scope);
  }
  bool has_flow_fact(const AnalysisData& data, SymbolIndex symbol, ScopeIndex scope) const override {
    return narrowing::has_flow_fact(data, symbol, scope);
  }
  void reset_symbol_facts(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope) const override {
    narrowing::reset_symbol_facts(ctx, symbol, scope);
  }
  model::TargetSet collect_assignment_targets(const AnalysisContext& ctx, ScopeIndex scope) const override {
    return narrowing::collect_assignment_targets(ctx, scope);
  }
  FactEntryMap assignment_target_entries(const AnalysisData& data, ScopeIndex scope,
                                         const model::TargetSet& targets) const override {
    return narrowing::assignment_target_entries(data, scope, targets);
  }
  void record_assignment_facts(AnalysisContext& ctx, ScopeIndex scope, const model::TargetSet& targets,
                               const FactEntryMap& before, TextSize offset) const override {
    // `before` has the map type that assignment_target_entries returns for a target set. It is a
    // snapshot, so it has to be taken before the assignments change the entries it describes.
    narrowing::record_assignment_facts(ctx, scope, targets, before, offset);
  }

  std::optional<ir::ConjunctNameSets> conjunct_name_sets(AnalysisContext& ctx, const AstExpr& condition,
                                                         ScopeIndex scope) const override {
    // The free function takes the condition first and the context second, the reverse of its
    // neighbours.
    return narrowing::conjunct_name_sets(condition, ctx, scope);
  }
  std::optional<std::vector<std::string>> unset_tested_path(const AstExpr& condition) const override {
    return narrowing::unset_tested_path(condition);
  }
  std::optional<SymbolIndex> nil_tested_name(const AnalysisData& data, const AstExpr& condition,
                                             ScopeIndex scope) const override {
    return narrowing::nil_tested_name(data, condition, scope);
  }
  std::vector<ir::NegatedFact> negated_condition_facts(AnalysisContext& ctx, const AstExpr& condition,
                                                       ScopeIndex scope) const override {
    return narrowing::negated_condition_facts(ctx, condition, scope);
  }
  std::vector<ir::NegatedFact> facts_kept_by_block(AnalysisContext& ctx, std::vector<ir::NegatedFact> facts,
                                                   const SyntaxNode& block) const override {
    // The list is taken by value and moved through. The caller has to use the returned list, as
    // its own is either an unfiltered copy or moved from.
    return narrowing::facts_kept_by_block(ctx, std::move(facts), block);
  }
  std::vector<ir::NegatedFact> while_exit_facts(AnalysisContext& ctx, const AstExpr& condition,
                                                ScopeIndex scope) const override {
    return narrowing::while_exit_facts(ctx, condition, scope);
  }

  std::vector<FunctionIndex> guard_call_targets(const AnalysisData& data, const SyntaxNode& call,
                                                ScopeIndex scope) const override {
    return narrowing::guard_call_targets(data, call, scope);
  }
  std::uint8_t find_flavor_guard(AnalysisContext& ctx, SymbolIndex symbol, std::uint8_t current,
                                 std::uint8_t guard_flag, std::optional<AstExpr> value,
                                 std::uint8_t callee_byte) const override {
    // The state goes in as `current` and comes back as the result; this row stores nothing itself,
    // so the caller has to keep the returned byte.
    return narrowing::find_flavor_guard(ctx, symbol, current, guard_flag, std::move(value), callee_byte);
  }
  std::uint8_t update_field_flavor_flag(AnalysisContext& ctx, TableIndex table, std::string_view field,
                                        std::uint8_t current, std::uint8_t statement_flag,
                                        std::optional<AstExpr> value) const override {
    return narrowing::update_field_flavor_flag(ctx, table, field, current, statement_flag, std::move(value));
  }
  std::optional<std::uint8_t> callee_flavor_guard(const AnalysisData& data, const SyntaxNode& call,
                                                  ScopeIndex scope) const override {
    // The free function answers with a FlavorSet, while the interface carries flavors as a plain
    // byte, so the set is unpacked here.
    std::optional<core::FlavorSet> set = narrowing::callee_flavor_guard(data, call, scope);
    // No answer must stay different from an empty set: nullopt means no guard was found, whereas a
    // set without flavors goes on to return its bits. Folding the two into 0 would lose that.
    if (!set) return std::nullopt;
    return set->bits();
  }
  std::optional<ir::ForwardingCall> forwarding_call_of(const SyntaxNode& function, bool method) const override {
    return narrowing::forwarding_call_of(function, method);
  }
  std::optional<core::SecretGuard> function_guard_binding(AnalysisContext& ctx, const ir::ForwardingCall& call,
                                                          ScopeIndex scope) const override {
    return narrowing::function_guard_binding(ctx, call, scope);
  }
  std::optional<core::InferredGuard> infer_function_guard(const SyntaxNode& function, bool method) const override {
    // The only row answered from the annotations namespace. It works from the function's syntax
    // and the method flag, so it needs no context.
    return annotations::infer_function_guard(function, method);
  }
};

}  // namespace

// Returns a reference to the static pointer, so calling through it changes no reference count. A
// caller that copies the pointer becomes a further owner.
const std::shared_ptr<const ir::NarrowingHooks>& production_narrowing_hooks() {
  // A function-local static is built on the first call, once even when several threads arrive
  // together, and does not depend on the order in which other files' globals are initialised.
  static const std::shared_ptr<const ir::NarrowingHooks> hooks = std::make_shared<const ProductionNarrowingHooks>();
  return hooks;
}

}  // namespace orvane::engine::analysis::narrowing
