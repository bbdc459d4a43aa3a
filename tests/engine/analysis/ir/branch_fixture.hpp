// Test helper for returns, call statements and if-chains: a walk with the built
// handlers of those statements (stand-ins for locals, plain and field-path
// assignments, local functions), and narrowing hooks whose answers tests choose.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fake_narrowing.hpp"
#include "ir_fixture.hpp"
#include "symbol_lookup.hpp"

namespace orvane::engine::analysis::testing {

class BranchNarrowing : public FakeNarrowing {
 public:
  // Functions a call may denote, by the callee's root name.
  std::function<std::vector<FunctionIndex>(std::string_view root)> call_targets;
  // Facts a condition implies (polarity true or false) about the names it tests alone,
  // written into the target scope's non-nil map when set.
  bool condition_names_non_nil = false;
  std::function<std::vector<ir::NegatedFact>(const AnalysisContext&, const syntax::AstExpr&)> negated;
  std::function<std::optional<std::vector<std::string>>(const syntax::AstExpr&)> unset_path;
  std::function<std::optional<ir::ConjunctNameSets>(const AnalysisContext&, const syntax::AstExpr&)> name_sets;
  // What the hooks were asked, one line each: "assert x window 12", "false-facts c", ...
  mutable std::vector<std::string> calls;
  // The conditions whose failure records nothing (none when unset).
  std::function<bool(const syntax::AstExpr&)> records_nothing;

  std::vector<FunctionIndex> guard_call_targets(const AnalysisData& data, const syntax::SyntaxNode& call,
                                                ScopeIndex scope) const override;
  void record_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex lookup_scope,
                              ScopeIndex target_scope, bool polarity) const override;
  void record_assert_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope) const override;
  void record_false_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                    ScopeIndex scope) const override;
  bool failure_records_nothing(const syntax::AstExpr& condition) const override {
    return records_nothing && records_nothing(condition);
  }
  void record_secret_range(AnalysisContext& ctx, const ir::SecretFactsRef& facts, ScopeIndex scope, TextSize start,
                           TextSize end) const override;
  void record_secret_context_for_block(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                       ScopeIndex lookup_scope, ScopeIndex target_scope, bool polarity,
                                       TextSize start, TextSize end) const override;
  // The path-value recorder: maps 0 and 1 and the stamps of the scope cleared, the
  // ancestors stamped, the value set.
  void record_target_assignment(AnalysisContext& ctx, const model::FactTarget& key, ScopeIndex scope,
                                ExprId value) const override;
  void fact_path_non_nil_plain(AnalysisContext& ctx, std::span<const std::string> names,
                               ScopeIndex scope) const override;
  std::optional<ir::ConjunctNameSets> conjunct_name_sets(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                                         ScopeIndex scope) const override;
  std::optional<std::vector<std::string>> unset_tested_path(const syntax::AstExpr& condition) const override;
  std::optional<SymbolIndex> nil_tested_name(const AnalysisData& data, const syntax::AstExpr& condition,
                                             ScopeIndex scope) const override;
  std::vector<ir::NegatedFact> negated_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                                       ScopeIndex scope) const override;
};

// The walk's steps with the handlers of this group and stand-ins for the rest.
const ir::WalkSteps& branch_steps();

Built walk_branches(std::string_view source, std::shared_ptr<const ir::NarrowingHooks> hooks = nullptr,
                    StoreRef store = TestStoreBuilder().build());

// A scope whose parent is the root scope, for contexts extended by hand.
Scope child_of_root();

}  // namespace orvane::engine::analysis::testing
