// The condition walks (branch, after `assert`, after an exiting `if`), the fact
// builders they end in, and the comparison and `or`-chain facts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/analysis/narrowing/narrowing_types.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis::narrowing {

// ---- the three walks
void record_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex lookup_scope,
                            ScopeIndex target_scope, bool polarity);
// A condition whose failure records nothing, whatever the scopes: no fact, no version, no
// flavor fact and no secret context. Read from the syntax alone.
bool failure_records_nothing(const syntax::AstExpr& condition);
void record_assert_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope);
void record_exit_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope);

// ---- fact builders
void fact_symbol_nil(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex symbol);
void fact_symbol_non_nil(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex symbol);
void fact_symbol_non_nil_after(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex symbol);
void fact_symbol_truthy(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex symbol);
void fact_symbol_truthy_after(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex symbol);
void fact_symbol_falsy(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex symbol);
void fact_symbol_excludes_type(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex symbol, core::ValueType type);
void fact_path_excludes_type(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex base, std::vector<std::string> path,
                             core::ValueType type);
// `segments` is the display path, the base name first.
void fact_path_truthy(AnalysisContext& ctx, ScopeIndex lookup_scope, ScopeIndex target_scope,
                      std::span<const std::string> segments);
void fact_path_non_nil(AnalysisContext& ctx, ScopeIndex lookup_scope, ScopeIndex target_scope,
                       std::span<const std::string> segments);
void fact_path_falsy(AnalysisContext& ctx, ScopeIndex lookup_scope, ScopeIndex target_scope,
                     std::span<const std::string> segments);
void fact_target_is_class(AnalysisContext& ctx, const FactTarget& target, std::string_view class_name,
                          ScopeIndex scope);
void fact_symbol_type_test(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex symbol, std::string_view name, bool is);
void fact_symbol_type_test_after(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex symbol, std::string_view name,
                                 bool is);
void fact_path_type_test(AnalysisContext& ctx, ScopeIndex scope, SymbolIndex base, std::vector<std::string> path,
                         std::string_view name, bool is);
void apply_type_test_alias(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope, bool truthy);
void fact_correlated_members_non_nil(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope);
void record_implication(AnalysisContext& ctx, const syntax::AstExpr& a, const syntax::AstExpr& b, ScopeIndex scope);
void apply_secret_narrowing(AnalysisContext& ctx, const SecretNarrowing& answer, ScopeIndex scope, bool exit_mode);

// ---- comparisons and `or` chains
// `name op number` with the operator as seen from the name (`<`, `>`, `<=`, `>=`).
struct OrderedComparison {
  std::string name;
  syntax::Operator op = syntax::Operator::Less;
  std::string number;
  friend bool operator==(const OrderedComparison&, const OrderedComparison&) = default;
};
OrderedComparison ordered_comparison_of(const syntax::AstExpr& name, syntax::Operator op, std::string number);
// `number op name`: the operator mirrored to read from the name.
OrderedComparison ordered_comparison_mirrored(const syntax::AstExpr& name, syntax::Operator op, std::string number);
// The `Var` operand (the left when both are) and the string or boolean literal type of
// the other; none for numbers, `nil`, the empty string and other expressions.
std::optional<std::pair<syntax::AstExpr, core::ValueType>> literal_equality_operands(const syntax::AstExpr& a,
                                                                                    const syntax::AstExpr& b);
void comparison_facts(AnalysisContext& ctx, const syntax::AstExpr& left, const syntax::AstExpr& right,
                      syntax::Operator op, WalkMode mode, bool polarity, ScopeIndex lookup_scope,
                      ScopeIndex target_scope);
std::vector<syntax::AstExpr> flatten_or_chain(const syntax::AstExpr& expr);
void fact_or_chain_union(AnalysisContext& ctx, std::span<const syntax::AstExpr> disjuncts, ScopeIndex lookup_scope,
                         ScopeIndex target_scope);

// ---- the IR's comparison and false-side rows
void record_comparison_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex lookup_scope,
                             ScopeIndex target_scope, bool polarity);
void record_false_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope);

}  // namespace orvane::engine::analysis::narrowing
