// Least answers of the secret context and secret narrowing until they are built.
#include "engine/analysis/narrowing/secret_context.hpp"
#include "engine/analysis/narrowing/secret_narrowing.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;
using syntax::SyntaxNode;

namespace {
// Gives the secret context and secret narrowing calls their least answers: recorders leave their
// arguments untouched, optional queries answer nullopt and yes/no queries answer false. Narrowing
// of call arguments, forwarding calls and guard bindings go to the default narrowing hooks
// instead, which this helper fetches anew for each call. The helper dereferences what it is given,
// so the default hooks must exist before any of those calls is made.
const ir::NarrowingHooks& defaults() { return *ir::default_narrowing_hooks(); }
}  // namespace

// Adds nothing to the caller's context, so an accumulator that starts empty is still empty after
// the walk.
void walk_secret_context(AnalysisContext&, const AstExpr&, ScopeIndex, bool, SecretContext&) {}
void record_call_secret_effects(AnalysisContext&, const SyntaxNode&, ScopeIndex, const SecretCallMode&,
                                SecretContext&) {}
void record_secret_range(AnalysisContext&, SecretContext, ScopeIndex, TextSize, TextSize) {}
void record_secret_context_for_block(AnalysisContext&, const AstExpr&, ScopeIndex, ScopeIndex, bool, TextSize,
                                     TextSize) {}
void record_condition_secret_context(AnalysisContext&, SymbolIndex, ScopeIndex, std::optional<AstExpr>) {}
// Answers nullopt for both polarities, which a caller reads as no condition stored for the symbol.
std::optional<SecretContext> condition_variable_context(const AnalysisContext&, SymbolIndex, bool) {
  return std::nullopt;
}
std::optional<SecretValueKey> secret_value_key(const AnalysisData&, ExprId) { return std::nullopt; }
std::optional<std::pair<TextSize, TextSize>> symbol_definition_key(const AnalysisData&, SymbolIndex, std::uint64_t) {
  return std::nullopt;
}
void merge_secret_context(SecretContext&, const SecretContext&) {}
// A value-initialised context for each condition; nothing is walked and ctx is not touched.
SecretContext condition_secret_context(AnalysisContext&, const AstExpr&, ScopeIndex, bool) { return {}; }

std::optional<SecretContext> secret_context_at(const AnalysisData&, TextSize) { return std::nullopt; }
// False whatever the function, arguments or offset, so no call is reported as cleared.
bool call_secret_cleared(const AnalysisData&, FunctionIndex, std::span<const ExprId>, TextSize, bool) { return false; }
bool call_preconditions_satisfied(const AnalysisData&, FunctionIndex, std::span<const ExprId>, TextSize, bool) {
  return false;
}
bool receiver_secret_cleared(const AnalysisData&, const core::ValueType&, ExprId, TextSize) { return false; }
std::optional<std::vector<std::string>> type_secret_predicates(const AnalysisData&, const core::ValueType&) {
  return std::nullopt;
}
// Reports no write for any key and any offsets.
bool path_written_since(const AnalysisData&, const SecretValueKey&, TextSize, TextSize, TextSize) { return false; }

FactLists narrow_call_arguments(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope, bool polarity) {
  return defaults().narrow_call_arguments(ctx, condition, scope, polarity);
}
std::optional<SecretNarrowing> secret_narrowing_of(AnalysisContext&, const AstExpr&, ScopeIndex, bool) {
  return std::nullopt;
}
std::optional<CallGuard> call_secret_guard(AnalysisContext&, const SyntaxNode&, ScopeIndex) { return std::nullopt; }
std::optional<SecretNarrowing> condition_variable_narrowing(const AnalysisContext&, SymbolIndex, bool) {
  return std::nullopt;
}
std::optional<ForwardingCall> forwarding_call_of(const SyntaxNode& function, bool method) {
  return defaults().forwarding_call_of(function, method);
}
std::optional<core::SecretGuard> function_guard_binding(AnalysisContext& ctx, const ForwardingCall& call,
                                                        ScopeIndex scope) {
  return defaults().function_guard_binding(ctx, call, scope);
}
// The result is a reference, so the empty list is a function-local static: a plain local would be
// destroyed before the caller could read it. Every call and every context shares this one list.
const std::vector<DottedDefinition>& dotted_function_definitions(AnalysisContext&) {
  static const std::vector<DottedDefinition> none;
  return none;
}

}  // namespace orvane::engine::analysis::narrowing
