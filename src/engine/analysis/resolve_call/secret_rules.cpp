// The secret-value rules at call sites: preconditions that drop nil, arguments or the
// secret context that clear a secret result, and the policy towards secret arguments.
#include <algorithm>
#include <variant>

#include "engine/analysis/call_queries.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"

namespace orvane::engine::analysis::resolve_call {

namespace {

// Adjusts the type a call resolved to by the secret rules of the function being called. The callee
// is resolved first, and the result comes back unchanged unless it is a function record. Then nil
// may be dropped, the secret mark may be cleared, and last the secret-argument policy may add or
// remove that mark. The clearing test serves both the outer call and a call passed as its last
// argument, which is tested with its own callee and arguments. The hooks are asked only while the
// narrowing state holds secret ranges; exempt string arguments work without them.
bool holds_secret(const ValueType& t) {
  if (t.is(core::TypeKind::Secret)) return true;
  if (!t.is(core::TypeKind::Union)) return false;
  const auto members = t.members();
  return std::any_of(members.begin(), members.end(), [](const ValueType& m) { return m.contains_secret(); });
}

bool has_secret_ranges(const AnalysisContext& ctx) { return !ctx.narrowing.secret_ranges.empty(); }

// The parameter name an argument meets for the secret-argument policy; none skips it.
std::optional<std::string> policy_param_name(const AnalysisContext& ctx, std::span<const SymbolIndex> params,
                                             bool has_vararg_annotation, std::size_t k, bool is_method) {
  // In a method call the arguments leave out the receiver, so they sit one place behind the
  // parameters: with (self, a), argument 0 meets parameter 1. Without parameters there is nothing
  // to shift past.
  const std::size_t j = is_method && !params.empty() ? k + 1 : k;
  if (j < params.size()) {
    const std::string* name = ctx.symbol(params[j]).name.text();
    if (!name) return std::nullopt;
    return *name;
  }
  // Arguments past the declared parameters share the name "...", so a policy that lists "..."
  // covers them all. Without a vararg annotation they are skipped.
  if (has_vararg_annotation) return std::string("...");
  return std::nullopt;
}

}  // namespace

ValueType apply_secret_rules(AnalysisContext& ctx, ValueType result, ExprId callee, std::span<const ExprId> args,
                             TextSize offset, bool is_method) {
  const std::optional<ValueType> callee_type = resolve::resolve_expr(ctx, callee);
  if (!callee_type) return result;
  const ValueType& unwrapped = callee_type->unwrapped();
  if (!unwrapped.is(core::TypeKind::Function) || !unwrapped.function_index()) return result;
  const FunctionIndex f = *unwrapped.function_index();

  // Copied: resolving arguments may append functions.
  std::optional<core::SecretArgs> secret_args;
  bool returns_project = false;
  {
    const Function& fn = ctx.function(f);
    if (fn.secret && fn.secret->args) secret_args = fn.secret->args;
    returns_project = fn.vararg_projection && std::holds_alternative<annotations::UtilityReturns>(*fn.vararg_projection);
  }

  if (has_secret_ranges(ctx) &&
      resolve::hooks_of(ctx).call_preconditions_satisfied(ctx, f, args, offset, is_method)) {
    result = result.without_nil();
  }

  if (holds_secret(result)) {
    std::optional<ExprId> inner_call;
    // Only a call in last position counts, and only when the vararg projection is a returns
    // projection. In f(g(x)) an exemption that g meets then clears the result of f as well.
    if (!args.empty() && returns_project && ctx.expr(args.back()).as<Expr::Call>()) inner_call = args.back();
    if (secret_cleared_at_call(ctx, f, args, offset, is_method) ||
        (inner_call && secret_cleared_by_inner_call(ctx, offset, *inner_call))) {
      result = result.without_secret();
    }
  }

  if (!secret_args) return result;
  std::vector<SymbolIndex> params;
  bool has_vararg_annotation = false;
  bool declares_secret_return = false;
  {
    // The record is looked up again in its own block, so no reference to it lives on into the
    // loop, which resolves arguments.
    const Function& fn = ctx.function(f);
    params = fn.args;
    has_vararg_annotation = fn.vararg_annotation.has_value();
    declares_secret_return = std::any_of(fn.return_annotations.begin(), fn.return_annotations.end(),
                                         [](const ValueType& r) { return r.contains_secret(); });
  }
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::optional<std::string> name = policy_param_name(ctx, params, has_vararg_annotation, k, is_method);
    if (!name) continue;
    const auto& listed = secret_args->params;
    // An empty list means the policy covers each parameter that has a name. With "b" listed and
    // parameters (a, b), argument 0 is passed over and argument 1 is tested.
    if (!listed.empty() && std::find(listed.begin(), listed.end(), *name) == listed.end()) continue;
    const std::optional<ValueType> t = resolve::resolve_expr(ctx, args[k]);
    if (!t || !holds_secret(*t)) continue;
    // The first secret argument decides.
    if (secret_args->policy == core::SecretArgPolicy::AllowedWhenTainted) return std::move(result).make_secret();
    // Under the other policies a declared secret return keeps the result as the earlier steps left
    // it; without such a declaration the secret mark is taken off.
    if (declares_secret_return) return result;
    return result.without_secret();
  }
  return result;
}

// Two independent grounds clear a secret: an argument whose known string is among the exempt
// values, or the hook's answer. A failed exemption is no refusal, it just falls through to the
// hook.
bool secret_cleared_at_call(AnalysisContext& ctx, FunctionIndex function, std::span<const ExprId> args,
                            TextSize offset, bool is_method) {
  std::optional<core::SecretExemption> unless;
  if (const Function& fn = ctx.function(function); fn.secret && fn.secret->unless) unless = fn.secret->unless;
  if (unless) {
    const std::optional<std::uint64_t> i = param_index_by_name(ctx, function, unless->param, is_method);
    if (i && *i < args.size()) {
      // Only arguments with a recorded string can match; one whose text is unknown has no entry
      // here and leaves the decision to the hook.
      if (auto text = ctx.string_values.find(args[*i]); text != ctx.string_values.end()) {
        const auto& values = unless->values;
        if (std::find(values.begin(), values.end(), text->second) != values.end()) return true;
      }
    }
  }
  if (has_secret_ranges(ctx)) return resolve::hooks_of(ctx).call_secret_cleared(ctx, function, args, offset, is_method);
  return false;
}

bool secret_cleared_by_inner_call(AnalysisContext& ctx, TextSize offset, ExprId inner_call) {
  const auto* call = ctx.expr(inner_call).as<Expr::Call>();
  if (!call) return false;
  // Copied: resolving the callee may append expressions.
  const Expr::Call inner = *call;
  const std::optional<ValueType> t = resolve::resolve_expr(ctx, inner.callee);
  if (!t || !t->is(core::TypeKind::Function) || !t->function_index()) return false;
  // The inner call brings its own method flag, since that decides how its arguments line up with
  // its parameters, while the offset stays that of the outer call.
  return secret_cleared_at_call(ctx, *t->function_index(), inner.args, offset, inner.method_call);
}

}  // namespace orvane::engine::analysis::resolve_call
