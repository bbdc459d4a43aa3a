// The secret context: what conditions establish about secret values over byte ranges
// while the IR is built, and the queries that read it back by offset.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/narrowing/narrowing_types.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis::narrowing {

// ---- recording
void walk_secret_context(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope, bool polarity,
                         SecretContext& accumulator);
void record_call_secret_effects(AnalysisContext& ctx, const syntax::SyntaxNode& call, ScopeIndex scope,
                                const SecretCallMode& mode, SecretContext& accumulator);
void record_secret_range(AnalysisContext& ctx, SecretContext context, ScopeIndex scope, TextSize start, TextSize end);
void record_secret_context_for_block(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope,
                                     ScopeIndex owner, bool polarity, TextSize start, TextSize end);
void record_condition_secret_context(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope,
                                     std::optional<syntax::AstExpr> value);
std::optional<SecretContext> condition_variable_context(const AnalysisContext& ctx, SymbolIndex symbol,
                                                        bool polarity);
std::optional<SecretValueKey> secret_value_key(const AnalysisData& data, ExprId expr);
std::optional<std::pair<TextSize, TextSize>> symbol_definition_key(const AnalysisData& data, SymbolIndex symbol,
                                                                   std::uint64_t version);
void merge_secret_context(SecretContext& accumulator, const SecretContext& other);

// ---- queries by offset (a finished analysis or one under construction)
std::optional<SecretContext> secret_context_at(const AnalysisData& data, TextSize offset);
bool call_secret_cleared(const AnalysisData& data, FunctionIndex function, std::span<const ExprId> args,
                         TextSize offset, bool is_method);
bool call_preconditions_satisfied(const AnalysisData& data, FunctionIndex function, std::span<const ExprId> args,
                                  TextSize offset, bool is_method);
bool receiver_secret_cleared(const AnalysisData& data, const core::ValueType& receiver_type, ExprId receiver,
                             TextSize offset);
std::optional<std::vector<std::string>> type_secret_predicates(const AnalysisData& data, const core::ValueType& type);
bool path_written_since(const AnalysisData& data, const SecretValueKey& key, TextSize entry_start,
                        TextSize entry_end, TextSize offset);

// The condition's secret context for the polarity, through the secret-context cell.
SecretContext condition_secret_context(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope,
                                       bool polarity);

}  // namespace orvane::engine::analysis::narrowing
