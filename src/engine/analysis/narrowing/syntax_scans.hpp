// What narrowing reads off conditions and blocks without recording anything: names
// and field paths a condition tests, type-name and literal tests, inline casts.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/narrowing/narrowing_types.hpp"
#include "engine/annotations/function_guard.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis::narrowing {

// ---- conditions and blocks
std::optional<SymbolIndex> plain_name_symbol(const AnalysisData& data, const syntax::AstExpr& expr, ScopeIndex scope);
std::optional<SymbolIndex> name_ref_symbol(const AnalysisData& data, ScopeIndex scope, const syntax::AstExpr& expr);
std::optional<FactTarget> access_chain_target(const AnalysisData& data, ScopeIndex scope, const syntax::AstExpr& expr);
std::optional<FactTarget> first_argument_target(const AnalysisData& data, ScopeIndex scope,
                                                const syntax::SyntaxNode& call);
std::optional<SymbolIndex> nil_tested_name(const AnalysisData& data, const syntax::AstExpr& condition,
                                           ScopeIndex scope);
std::optional<SymbolIndex> negated_name(const AnalysisData& data, const syntax::AstExpr& expr, ScopeIndex scope);
// Two or more names, the base name first.
std::optional<std::vector<std::string>> nil_tested_field_path(const syntax::AstExpr& condition);
void collect_nil_tested_name(std::vector<NilTest>& out, const AnalysisData& data, const syntax::AstExpr& condition,
                             ScopeIndex scope);
void collect_guaranteed_names(const AnalysisData& data, const syntax::AstExpr& condition, ScopeIndex scope,
                              bool polarity, std::vector<NameGuarantee>& out);
bool collect_conjunct_names(const syntax::AstExpr& condition, const AnalysisData& data, ScopeIndex scope,
                            std::vector<SymbolIndex>& truthy, std::vector<SymbolIndex>& falsy);
std::optional<ConjunctNameSets> conjunct_name_sets(const syntax::AstExpr& condition, const AnalysisData& data,
                                                   ScopeIndex scope);
// Whether a call never returns (the caller's test).
using NoReturnTest = std::function<bool(const syntax::SyntaxNode& call)>;
bool block_assigns_or_leaves(const AnalysisData& data, const syntax::SyntaxNode& block, std::string_view name,
                             const NoReturnTest& no_return);
bool block_has_loop_break(const syntax::SyntaxNode& node);

// ---- type-name and literal tests (operands in source order)
std::optional<core::ValueType> lua_type_name_to_type(std::string_view name);
// The type name a string literal operand spells (the annotation scans' recogniser).
using annotations::literal_type_name;
std::optional<SymbolIndex> type_call_argument_symbol(const AnalysisData& data, const syntax::SyntaxNode& call,
                                                     ScopeIndex scope);
std::optional<SymbolIndex> type_call_tested_symbol(const AnalysisData& data, const syntax::AstExpr& a,
                                                   const syntax::AstExpr& b, ScopeIndex scope);
std::optional<SymbolIndex> type_alias_tested_symbol(const AnalysisContext& ctx, const syntax::AstExpr& a,
                                                    const syntax::AstExpr& b, ScopeIndex scope);
// The base symbol and the path names after it.
std::optional<std::pair<SymbolIndex, std::vector<std::string>>> type_call_tested_path(const AnalysisData& data,
                                                                                      const syntax::AstExpr& a,
                                                                                      const syntax::AstExpr& b,
                                                                                      ScopeIndex scope);
std::optional<std::string> number_literal_text(const syntax::AstExpr& operand);
std::optional<std::string> string_literal_content(const syntax::AstExpr& operand);
std::optional<EqualityFact> equality_value_fact(const AnalysisContext& ctx, const syntax::AstExpr& comparison,
                                                ScopeIndex scope);
// `op` is one of the six comparison operators.
LiteralComparison compare_literals(const syntax::AstExpr& a, const syntax::AstExpr& b, syntax::Operator op);
// `(x or D) op K`: the path of x (base name first). `group_is_left` tells which side
// holds the parenthesised `or`.
std::optional<std::vector<std::string>> or_default_comparison_path(const syntax::AstExpr& group,
                                                                  const syntax::AstExpr& other, syntax::Operator op,
                                                                  bool group_is_left);
std::optional<ClassNameTest> class_name_test(AnalysisContext& ctx, const syntax::AstExpr& a,
                                             const syntax::AstExpr& b, ScopeIndex scope);
void record_string_equality(AnalysisContext& ctx, const syntax::AstExpr& a, const syntax::AstExpr& b,
                            ScopeIndex lookup_scope, ScopeIndex record_scope);

// ---- inline cast comments: the lowering's own step (value, whether a cast applied,
// the expression as written)
inline ir::LoweredExpr lower_expression_with_cast(AnalysisContext& ctx, const syntax::AstExpr& expr,
                                                  ScopeIndex scope) {
  return ir::lower_subexpression(ctx, expr, scope);
}

// ---- the IR's questions about conditions and blocks
std::optional<std::vector<std::string>> unset_tested_path(const syntax::AstExpr& condition);
std::vector<NegatedFact> negated_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                                 ScopeIndex scope);
std::vector<NegatedFact> facts_kept_by_block(AnalysisContext& ctx, std::vector<NegatedFact> facts,
                                             const syntax::SyntaxNode& block);
std::vector<NegatedFact> while_exit_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope);

}  // namespace orvane::engine::analysis::narrowing
