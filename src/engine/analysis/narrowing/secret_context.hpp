// The secret context: what conditions establish about secret values over byte ranges
// while the IR is built, and the queries that read it back by offset.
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

// The call information an entry's bound arguments are matched against: mode 0 this
// call, 1 any call (bindings not checked), 2 no call known (only entries without bindings).
struct CallSite {
  std::uint8_t mode = 0;
  bool is_method = false;
  TextSize offset = 0;
  FunctionIndex function;
  std::span<const ExprId> args;
};
bool secret_context_arg_matches(const AnalysisData& data, std::span<const BoundArgument> bindings,
                                TextSize entry_start, TextSize entry_end, const CallSite& site);
// Whether a secret condition is cleared in the context for the site: everything is
// cleared there, every restriction the condition stands for is inactive, or a clear
// entry names it and its bound arguments match the site.
bool predicate_cleared(const AnalysisData& data, const SecretContext& context, std::string_view predicate,
                       const CallSite& site);
// Appends the table ids a type stands for; false when some part of it is no table.
bool collect_table_refs(const core::ValueType& type, std::vector<TableIndex>& out);

// ---- the steps the recording is made of
// The effects of a resolved callee's secret metadata for one call.
void apply_call_secret_effects(AnalysisContext& ctx, FunctionIndex function, const syntax::SyntaxNode& call,
                               const SecretCallMode& mode, SecretContext& accumulator);
bool record_call_comparison(AnalysisContext& ctx, const syntax::AstExpr& call, const syntax::AstExpr& other,
                            ScopeIndex scope, SecretContext& accumulator);
bool is_api_presence_guard(const AnalysisData& data, const syntax::AstExpr& x, const syntax::AstExpr& y,
                           ScopeIndex scope);
// The argument expressions of the call's own `Call` expression (the first recorded with
// the node's range); empty when there is none.
std::vector<ExprId> call_argument_ids(AnalysisContext& ctx, const syntax::SyntaxNode& call);
// Through SameAs, the non-nil, truthy and class views and the type narrowings (16 steps at most).
ExprId skip_transparent_wrappers(const AnalysisData& data, ExprId expr);

// The condition's secret context for the polarity, through the secret-context cell (never null).
SharedFacts<SecretContext> condition_secret_context(AnalysisContext& ctx, const syntax::AstExpr& condition,
                                                    ScopeIndex scope, bool polarity);

}  // namespace orvane::engine::analysis::narrowing
