// NarrowingHooks: what lowering and the statement walk ask of narrowing, guards and
// the secret context, which are built above this component. The defaults record no
// facts and no guards, keep an empty secret context and leave flavor bytes as they
// are; the four version pushes append their versions. A context carries its table
// (IrState::narrowing_hooks); tests install fakes per context.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/flavor.hpp"
#include "core/inferred_guard.hpp"
#include "core/secrets.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/resolution_predicates.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis::ir {

// The fact records are the context's (narrowing_result.hpp).
using analysis::CondFactKind;
using analysis::ConditionFact;
using analysis::PathFact;

struct FactLists {
  std::vector<ConditionFact> symbols;
  std::vector<PathFact> paths;
  friend bool operator==(const FactLists&, const FactLists&) = default;
};

// A symbol known truthy (true) or non-nil (false) where a condition is false.
struct NegatedFact {
  SymbolIndex symbol;
  bool truthy = false;
  friend bool operator==(const NegatedFact&, const NegatedFact&) = default;
};

// Two sorted symbol lists without repeats that a condition names.
struct ConjunctNameSets {
  std::vector<SymbolIndex> first;
  std::vector<SymbolIndex> second;
  friend bool operator==(const ConjunctNameSets&, const ConjunctNameSets&) = default;
};

// The secret context one condition establishes; narrowing defines what it holds.
class SecretFacts {
 public:
  virtual ~SecretFacts() = default;
};
using SecretFactsRef = std::shared_ptr<const SecretFacts>;

// A function whose body only returns a call of a static name path (a forwarding wrapper).
struct ForwardingCall {
  // Parameter names, `self` first for a method.
  std::vector<std::string> params;
  std::vector<std::string> callee_path;
  std::vector<syntax::AstExpr> arguments;
  syntax::SyntaxNode call;
  // Odd when the returned call is negated.
  std::uint32_t negations = 0;
  bool is_vararg = false;
};

class NarrowingHooks {
 public:
  virtual ~NarrowingHooks() = default;

  // ---- narrowing versions of file symbols; nothing for a store symbol. Each answers
  // the new version's position.
  // A version with the visible version's definition and `type` as its resolved type.
  virtual std::optional<std::uint64_t> push_typed_version(AnalysisContext& ctx, SymbolIndex symbol,
                                                          core::ValueType type, ScopeIndex scope) const;
  // A version whose source is TruthyView(SymbolRef(symbol, visible)).
  virtual std::optional<std::uint64_t> push_truthy_version(AnalysisContext& ctx, SymbolIndex symbol,
                                                           ScopeIndex scope) const;
  // The same with NarrowByType(type, ...) and NarrowExcludeType(type, ...).
  virtual std::optional<std::uint64_t> push_narrowed_version(AnalysisContext& ctx, SymbolIndex symbol,
                                                             core::ValueType type, ScopeIndex scope) const;
  virtual std::optional<std::uint64_t> push_excluded_version(AnalysisContext& ctx, SymbolIndex symbol,
                                                             core::ValueType type, ScopeIndex scope) const;

  // ---- what the left operand of `and` and `or` says while the right one is lowered
  // The true-side symbol facts of a condition: a cache lookup, the computation, the store.
  virtual std::optional<std::vector<ConditionFact>> condition_facts_lookup(AnalysisContext& ctx,
                                                                           const syntax::AstExpr& condition,
                                                                           ScopeIndex scope) const;
  virtual std::vector<ConditionFact> compute_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                                             ScopeIndex scope) const;
  virtual void condition_facts_store(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope,
                                     const std::vector<ConditionFact>& facts) const;
  // The symbol facts of the condition taken as false.
  virtual std::vector<ConditionFact> falsy_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                                           ScopeIndex scope) const;
  // The path facts of the condition taken as true (cached) and as false.
  virtual std::vector<PathFact> truthy_path_facts(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                                  ScopeIndex scope) const;
  virtual std::vector<PathFact> falsy_path_facts(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                                 ScopeIndex scope) const;
  // The fact about the operand itself when it is a name tested alone.
  virtual std::optional<ConditionFact> true_side_fact(AnalysisContext& ctx, const syntax::AstExpr& operand,
                                                      ScopeIndex scope) const;
  virtual std::optional<ConditionFact> false_side_fact(AnalysisContext& ctx, const syntax::AstExpr& operand,
                                                       ScopeIndex scope) const;
  // Facts of narrowing (secret-testing) calls and of guard-function calls in the condition.
  virtual FactLists narrow_call_arguments(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope,
                                          bool polarity) const;
  virtual FactLists guard_facts_for_call(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope,
                                         bool polarity) const;
  // The flavors an `and` chain's tests select (empty: no flavor test), cached per node and scope.
  virtual core::FlavorSet and_chain_flavor_set(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                               ScopeIndex scope) const;
  // Symbols the correlation map links to `symbol`, and narrowing them with it.
  virtual std::vector<SymbolIndex> related_symbols(const AnalysisContext& ctx, SymbolIndex symbol) const;
  virtual void narrow_correlated_symbols(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope) const;

  // ---- the secret context of conditions
  // The condition's secret facts for the polarity (cached per condition, scope and polarity).
  virtual SecretFactsRef walk_secret_context(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope,
                                             bool polarity) const;
  virtual SecretFactsRef cached_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                                ScopeIndex scope, bool polarity) const;
  virtual void store_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope,
                                     bool polarity, SecretFactsRef facts) const;
  // The facts hold over [start, end) of the scope.
  virtual void record_secret_range(AnalysisContext& ctx, const SecretFactsRef& facts, ScopeIndex scope,
                                   TextSize start, TextSize end) const;
  virtual void record_secret_context_for_block(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                               ScopeIndex lookup_scope, ScopeIndex target_scope, bool polarity,
                                               TextSize start, TextSize end) const;
  // What a local's value says about secret values, for later conditions on the local.
  virtual void record_condition_secret_context(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope,
                                               std::optional<syntax::AstExpr> value) const;

  // ---- facts the statement walk records
  // What a condition being true (or false) implies, written into `target_scope`; the
  // comparison recorder takes the same arguments.
  virtual void record_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex lookup_scope,
                                      ScopeIndex target_scope, bool polarity) const;
  virtual void record_comparison_facts(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                       ScopeIndex lookup_scope, ScopeIndex target_scope, bool polarity) const;
  virtual void record_false_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                            ScopeIndex scope) const;
  // Whether an earlier branch's failed condition records nothing in a later branch, for
  // any scope: the chain then leaves it out of every later branch. The default knows no
  // such condition.
  virtual bool failure_records_nothing(const syntax::AstExpr& condition) const;
  // `assert(condition)`: the condition's facts as true in the scope.
  virtual void record_assert_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope) const;
  // A field path's value after an assignment (fact maps 0, 1 and 11, change stamps).
  virtual void record_target_assignment(AnalysisContext& ctx, const FactTarget& key, ScopeIndex scope,
                                        ExprId value) const;
  // The facts an assigned value implies about the assigned symbol (declaration: a `local`).
  virtual void record_assignment_aliases(AnalysisContext& ctx, SymbolIndex symbol, std::string_view name,
                                         std::optional<syntax::AstExpr> value, ScopeIndex scope,
                                         bool declaration) const;
  // `a.b.c` known non-nil in the scope, its first name resolved there.
  virtual void fact_path_non_nil_plain(AnalysisContext& ctx, std::span<const std::string> names,
                                       ScopeIndex scope) const;
  virtual bool has_flow_fact(const AnalysisData& data, SymbolIndex symbol, ScopeIndex scope) const;
  // Cancels in the scope the facts about the symbol (and its paths) from enclosing scopes.
  virtual void reset_symbol_facts(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope) const;
  // The symbol and field-path keys assigned inside the assignment window, the fact
  // entries the scope holds about them, and, given the entries taken before the steps
  // after the chain, the start of those entries those steps changed.
  virtual model::TargetSet collect_assignment_targets(const AnalysisContext& ctx, ScopeIndex scope) const;
  virtual FactEntryMap assignment_target_entries(const AnalysisData& data, ScopeIndex scope,
                                                 const model::TargetSet& targets) const;
  virtual void record_assignment_facts(AnalysisContext& ctx, ScopeIndex scope, const model::TargetSet& targets,
                                       const FactEntryMap& before, TextSize offset) const;

  // ---- reading conditions
  virtual std::optional<ConjunctNameSets> conjunct_name_sets(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                                             ScopeIndex scope) const;
  // The path (display segments) that a condition tests for being unset.
  virtual std::optional<std::vector<std::string>> unset_tested_path(const syntax::AstExpr& condition) const;
  // `not x`, `x == nil`: the symbol x.
  virtual std::optional<SymbolIndex> nil_tested_name(const AnalysisData& data, const syntax::AstExpr& condition,
                                                     ScopeIndex scope) const;
  // The negation of a condition as facts, whether a block leaves them intact, and a
  // while condition's facts once it is false.
  virtual std::vector<NegatedFact> negated_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                                           ScopeIndex scope) const;
  virtual std::vector<NegatedFact> facts_kept_by_block(AnalysisContext& ctx, std::vector<NegatedFact> facts,
                                                       const syntax::SyntaxNode& block) const;
  virtual std::vector<NegatedFact> while_exit_facts(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                                    ScopeIndex scope) const;

  // ---- guards and flavors
  virtual std::vector<FunctionIndex> guard_call_targets(const AnalysisData& data, const syntax::SyntaxNode& call,
                                                        ScopeIndex scope) const;
  // The symbol's new flavor-guard byte after an assignment.
  virtual std::uint8_t find_flavor_guard(AnalysisContext& ctx, SymbolIndex symbol, std::uint8_t current,
                                         std::uint8_t guard_flag, std::optional<syntax::AstExpr> value,
                                         std::uint8_t callee_byte) const;
  // A field's new flavor-guard byte after an assignment.
  virtual std::uint8_t update_field_flavor_flag(AnalysisContext& ctx, TableIndex table, std::string_view field,
                                                std::uint8_t current, std::uint8_t statement_flag,
                                                std::optional<syntax::AstExpr> value) const;
  // The flavor-guard byte of the function a call's static callee path names.
  virtual std::optional<std::uint8_t> callee_flavor_guard(const AnalysisData& data, const syntax::SyntaxNode& call,
                                                          ScopeIndex scope) const;
  virtual std::optional<ForwardingCall> forwarding_call_of(const syntax::SyntaxNode& function, bool method) const;
  // The callee's secret guard re-expressed on the wrapper's parameters.
  virtual std::optional<core::SecretGuard> function_guard_binding(AnalysisContext& ctx, const ForwardingCall& call,
                                                                  ScopeIndex scope) const;
  virtual std::optional<core::InferredGuard> infer_function_guard(const syntax::SyntaxNode& function,
                                                                  bool method) const;
};

// The shared instance with every default answer.
const std::shared_ptr<const NarrowingHooks>& default_narrowing_hooks();

// The table the context carries, or the defaults.
const NarrowingHooks& narrowing_hooks(const AnalysisContext& ctx);

}  // namespace orvane::engine::analysis::ir
