// Flavor tests in conditions: the flavors a test selects, the per-scope flavor facts
// they record, flavor-guard flags of symbols and fields, and static flavor truth.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/analysis/flavor_facts.hpp"
#include "engine/analysis/narrowing/narrowing_types.hpp"
#include "engine/annotations/flavor_test.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis::narrowing {

using annotations::flavor_test_set;
// The flavors in force at a scope and position, without flavor regions.
using analysis::flavors_in_force;

std::optional<core::FlavorSet> flavor_set_of_test(AnalysisContext& ctx, const syntax::AstExpr& expr,
                                                  ScopeIndex scope);
bool record_flavor_condition(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex lookup_scope,
                             ScopeIndex record_scope, bool polarity);
// Folds the flavor sets of an `and` chain's tests into `accumulator`.
void and_chain_flavor_set(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope,
                          core::FlavorSet& accumulator);
// The start offset of a test (0 for a node without tokens): where its flavors are looked up.
TextSize test_position(const syntax::SyntaxNode& node);

// The symbol's and the field's new flavor-guard byte after an assignment.
std::uint8_t find_flavor_guard(AnalysisContext& ctx, SymbolIndex symbol, std::uint8_t current,
                               std::uint8_t guard_flag, std::optional<syntax::AstExpr> value,
                               std::uint8_t callee_byte);
std::uint8_t update_field_flavor_flag(AnalysisContext& ctx, TableIndex table, std::string_view field,
                                      std::uint8_t current, std::uint8_t statement_flag,
                                      std::optional<syntax::AstExpr> value);
FlavorTruth static_flavor_truth(AnalysisContext& ctx, const syntax::AstExpr& expr, ScopeIndex scope);

// The lowering's row: the and-chain's flavors through the flavor cache (empty: no test).
core::FlavorSet cached_and_chain_flavor_set(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope);

}  // namespace orvane::engine::analysis::narrowing
