// Which argument a call narrows, whether that is the argument the call forwards, and
// the candidate parameter a narrowed name reads.
#include <cstdint>
#include <optional>

#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/resolve_call/narrowing_views.hpp"
#include "engine/analysis/resolve_call/own_parameters.hpp"

namespace orvane::engine::analysis::resolve_call {

// Turns the function's narrows_arg position into an index into the call's written arguments. None
// means the function narrows nothing or the position lies before the first written argument.
std::optional<std::uint64_t> narrowed_argument_index(const AnalysisContext& ctx, FunctionIndex function,
                                                     bool is_method) {
  const auto& redirects = ctx.deferred.own_function_for_shared;
  // A shared function may have an own counterpart, and its record is then the one to read.
  if (auto it = redirects.find(function); it != redirects.end()) function = it->second;
  const Function& f = ctx.function(function);
  if (!f.narrows_arg) return std::nullopt;
  const std::uint64_t d = *f.narrows_arg;
  // The declared position skips a "self"; the receiver of a colon call fills one more.
  const bool has_self = !f.args.empty() && symbol_is_self(ctx, f.args.front());
  // With a position of 1, a function with self gives argument 0 in a colon call and argument 1 in
  // a dot call; without self, a dot call gives argument 0.
  const std::uint64_t shift = (has_self ? 0 : 1) + (is_method ? 1 : 0);
  // The positions are unsigned, so a smaller d would wrap to a huge index.
  if (d < shift) return std::nullopt;
  return d - shift;
}

// NoEntry covers both a call that was not recorded and a callee whose type is not resolved yet;
// Differs is a definite no.
ForcedExprType forced_expr_type(AnalysisContext& ctx, ExprId call_id) {
  auto it = ctx.call_returns_argument.find(call_id);
  if (it == ctx.call_returns_argument.end()) return ForcedExprType::NoEntry;
  // The values needed from the map entry and the call are copied before resolve_expr runs, as
  // resolving may change what they point into.
  const std::uint64_t forwarded = it->second;
  const Expr::Call* call = ctx.expr(call_id).as<Expr::Call>();
  if (call == nullptr) return ForcedExprType::Differs;
  const ExprId callee = call->callee;
  const bool is_method = call->method_call;
  const std::optional<ValueType> type = resolve::resolve_expr(ctx, callee);
  if (!type) return ForcedExprType::NoEntry;
  const std::optional<FunctionIndex> function = function_of_type(*type);
  if (!function) return ForcedExprType::Differs;
  return narrowed_argument_index(ctx, *function, is_method) == forwarded ? ForcedExprType::Matches
                                                                          : ForcedExprType::Differs;
}

// The key includes the version, so two reads of one parameter at different versions stay apart.
std::optional<VersionKey> candidate_param_ref(const AnalysisContext& ctx, ExprId expr,
                                              const IdSet<SymbolIndex>& candidates) {
  const Expr* e = &ctx.expr(through_narrowing_views(ctx, expr));
  const auto* ref = e->as<Expr::SymbolRef>();
  if (ref == nullptr || !candidates.contains(ref->symbol)) return std::nullopt;
  return VersionKey{ref->symbol, ref->version};
}

}  // namespace orvane::engine::analysis::resolve_call
