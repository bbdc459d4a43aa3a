// Least answers of the condition scans and type tests until they are built.
#include "engine/analysis/narrowing/syntax_scans.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;
using syntax::SyntaxNode;

// nullopt here means the expression names no symbol this function can vouch for. The lookups that
// follow answer likewise, even for a plain name.
std::optional<SymbolIndex> plain_name_symbol(const AnalysisData&, const AstExpr&, ScopeIndex) { return std::nullopt; }
std::optional<SymbolIndex> name_ref_symbol(const AnalysisData&, ScopeIndex, const AstExpr&) { return std::nullopt; }
std::optional<FactTarget> access_chain_target(const AnalysisData&, ScopeIndex, const AstExpr&) { return std::nullopt; }
std::optional<FactTarget> first_argument_target(const AnalysisData&, ScopeIndex, const SyntaxNode&) {
  return std::nullopt;
}
std::optional<SymbolIndex> nil_tested_name(const AnalysisData&, const AstExpr&, ScopeIndex) { return std::nullopt; }
std::optional<SymbolIndex> negated_name(const AnalysisData&, const AstExpr&, ScopeIndex) { return std::nullopt; }
std::optional<std::vector<std::string>> nil_tested_field_path(const AstExpr&) { return std::nullopt; }
void collect_nil_tested_name(std::vector<NilTest>&, const AnalysisData&, const AstExpr&, ScopeIndex) {}
// Adds nothing to the output list. A caller that starts from an empty list, as
// negated_condition_facts in negated_facts.cpp does, therefore ends with no facts.
void collect_guaranteed_names(const AnalysisData&, const AstExpr&, ScopeIndex, bool, std::vector<NameGuarantee>&) {}
// A false result comes with both vectors unchanged, so no partly collected names are left behind
// for a caller to undo.
bool collect_conjunct_names(const AstExpr&, const AnalysisData&, ScopeIndex, std::vector<SymbolIndex>&,
                            std::vector<SymbolIndex>&) {
  return false;
}
std::optional<ConjunctNameSets> conjunct_name_sets(const AstExpr&, const AnalysisData&, ScopeIndex) {
  return std::nullopt;
}
// False for every block, and the no-return test is never invoked. The answer matters to code that
// keeps a fact only on true: the erase_if in negated_facts.cpp would drop all facts given this
// result.
bool block_assigns_or_leaves(const AnalysisData&, const SyntaxNode&, std::string_view, const NoReturnTest&) {
  return false;
}
bool block_has_loop_break(const SyntaxNode&) { return false; }

// Holds for well-known names too: "string" gives nullopt just as an unknown name does.
std::optional<core::ValueType> lua_type_name_to_type(std::string_view) { return std::nullopt; }
std::optional<SymbolIndex> type_call_argument_symbol(const AnalysisData&, const SyntaxNode&, ScopeIndex) {
  return std::nullopt;
}
std::optional<SymbolIndex> type_call_tested_symbol(const AnalysisData&, const AstExpr&, const AstExpr&, ScopeIndex) {
  return std::nullopt;
}
std::optional<SymbolIndex> type_alias_tested_symbol(const AnalysisData&, const AstExpr&, const AstExpr&, ScopeIndex) {
  return std::nullopt;
}
std::optional<std::pair<SymbolIndex, std::vector<std::string>>> type_call_tested_path(const AnalysisData&,
                                                                                      const AstExpr&, const AstExpr&,
                                                                                      ScopeIndex) {
  return std::nullopt;
}
std::optional<std::string> number_literal_text(const AstExpr&) { return std::nullopt; }
std::optional<std::string> string_literal_content(const AstExpr&) { return std::nullopt; }
// The outer optional must not be confused with EqualityFact's inner `type`. Empty here means no
// fact at all, whereas a fact whose `type` is empty states that the value is nil.
std::optional<EqualityFact> equality_value_fact(const AnalysisData&, const AstExpr&, ScopeIndex) {
  return std::nullopt;
}
// Undecided is separate from False: it claims neither that the comparison holds nor that it fails,
// even for two identical literals.
LiteralComparison compare_literals(const AstExpr&, const AstExpr&, syntax::Operator) {
  return LiteralComparison::Undecided;
}
std::optional<std::vector<std::string>> or_default_comparison_path(const AstExpr&, const AstExpr&, syntax::Operator,
                                                                  bool) {
  return std::nullopt;
}
std::optional<ClassNameTest> class_name_test(AnalysisContext&, const AstExpr&, const AstExpr&, ScopeIndex) {
  return std::nullopt;
}
// Writes nothing to the context, so a string comparison leaves both scopes as they were.
void record_string_equality(AnalysisContext&, const AstExpr&, const AstExpr&, ScopeIndex, ScopeIndex) {}

// Forwards to the hooks and does not consult nil_tested_field_path above, so that function's
// nullopt does not settle this answer. The pointer is used unchecked and must not be null.
std::optional<std::vector<std::string>> unset_tested_path(const AstExpr& condition) {
  return ir::default_narrowing_hooks()->unset_tested_path(condition);
}
std::vector<NegatedFact> negated_condition_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope) {
  return ir::default_narrowing_hooks()->negated_condition_facts(ctx, condition, scope);
}
// `facts` is owned by this call and moved into the hook, so the list to use afterwards is the
// returned one, not the one passed in with std::move.
std::vector<NegatedFact> facts_kept_by_block(AnalysisContext& ctx, std::vector<NegatedFact> facts,
                                             const SyntaxNode& block) {
  return ir::default_narrowing_hooks()->facts_kept_by_block(ctx, std::move(facts), block);
}
// Uses its own hook and does not go through negated_condition_facts, so the hooks are free to
// answer the two questions differently for one condition.
std::vector<NegatedFact> while_exit_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope) {
  return ir::default_narrowing_hooks()->while_exit_facts(ctx, condition, scope);
}

}  // namespace orvane::engine::analysis::narrowing
