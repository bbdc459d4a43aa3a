// Secret narrowing: what calls of secret-value predicates (direct or through wrapper
// functions) say about the secrecy of their arguments on each branch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
// The wrapper parameter that passes the forwarded call's argument `index` on.
std::optional<std::string> wrapper_param_for_argument(const ForwardingCall& call, std::uint64_t index,
                                                      bool guards_varargs);
// The call a returned expression makes through `not` and parentheses, and whether an
// odd number of `not` stands before it.
std::optional<std::pair<syntax::SyntaxNode, bool>> strip_to_call(const syntax::AstExpr& expr, bool negated);
// Whether `name` still denotes the global at the definition: no enclosing function's
// parameter and no earlier `local` of an enclosing block declares it.
// With `state`, each block is scanned once per name.
bool callee_root_unshadowed(const syntax::SyntaxNode& definition, std::string_view name,
                            NarrowingState* state = nullptr);
bool is_name_ref_to(std::string_view name, const syntax::AstExpr& expr);
// A callee's own guard as a CallGuard for one call (method calls skip `self`).
std::optional<CallGuard> direct_call_guard(const AnalysisData& data, FunctionIndex function, bool is_method);

// The list computed on first use (shared, never changed afterwards).
const std::vector<DottedDefinition>& dotted_function_definitions(AnalysisContext& ctx);

}  // namespace orvane::engine::analysis::narrowing
