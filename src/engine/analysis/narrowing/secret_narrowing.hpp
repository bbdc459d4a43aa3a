// Secret narrowing: what calls of secret-value predicates (direct or through wrapper
// functions) say about the secrecy of their arguments on each branch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/analysis/narrowing/narrowing_types.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis::narrowing {

FactLists narrow_call_arguments(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope,
                                bool polarity);
std::optional<SecretNarrowing> secret_narrowing_of(AnalysisContext& ctx, const syntax::AstExpr& operand,
                                                   ScopeIndex scope, bool polarity);
std::optional<CallGuard> call_secret_guard(AnalysisContext& ctx, const syntax::SyntaxNode& call, ScopeIndex scope);
std::optional<SecretNarrowing> condition_variable_narrowing(const AnalysisContext& ctx, SymbolIndex symbol,
                                                            bool polarity);
std::optional<ForwardingCall> forwarding_call_of(const syntax::SyntaxNode& function, bool method);
std::optional<core::SecretGuard> function_guard_binding(AnalysisContext& ctx, const ForwardingCall& call,
                                                        ScopeIndex scope);
// The list computed on first use (shared, never changed afterwards).
const std::vector<DottedDefinition>& dotted_function_definitions(AnalysisContext& ctx);

}  // namespace orvane::engine::analysis::narrowing
