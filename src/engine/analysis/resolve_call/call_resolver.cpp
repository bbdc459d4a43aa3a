// The call resolver: finds what the callee is, reads the called function once, lets
// the binding, contextual typing, overload choice and argument-check steps run in
// their order, then takes the call's type from the result rules and the secret rules.
#include <algorithm>
#include <variant>

#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve_call/call_frame.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/resolve_call/narrowing_views.hpp"

namespace orvane::engine::analysis::resolve_call {

namespace {

// Facts the later steps of type resolution read about a call of a known function:
// the function it calls, and the argument it narrows and so hands back.
void record_called_function(AnalysisContext& ctx, const CallFrame& frame) {
  const FunctionIndex f = frame.primary();
  ctx.resolve_state.field_lookup_deps[frame.call_id].function = f;
  const std::optional<std::uint64_t> k = narrowed_argument_index(ctx, f, frame.is_method);
  // The function may narrow a parameter for which this call passes no argument; nothing is
  // recorded then.
  if (!k || *k >= frame.args.size()) return;
  // `resolve_call` reads this entry after its steps have run and may answer with the argument's
  // type.
  ctx.call_returns_argument.insert_or_assign(frame.call_id, *k);
  // Narrowing views are looked through to reach the symbol itself. Global symbols are not
  // recorded.
  const ExprId inner = through_narrowing_views(ctx, frame.args[*k]);
  if (const auto* ref = ctx.expr(inner).as<Expr::SymbolRef>(); ref && !ref->symbol.is_global()) {
    ctx.call_state.call_narrowed_symbols.insert(ref->symbol);
  }
}

// Copies what the steps read of the function, once; clamps the return position of a
// function whose last declared return repeats.
void read_function(const AnalysisContext& ctx, CallFrame& frame) {
  const Function& f = ctx.function(frame.primary());
  // With 2 declared returns of which the last repeats, position 5 is read as position 1. The
  // emptiness test keeps `size() - 1` from wrapping.
  if (f.has_vararg_return && !f.return_annotations.empty()) {
    frame.return_index = std::min<std::uint64_t>(frame.return_index, f.return_annotations.size() - 1);
  }
  frame.params = f.args;
  if (!f.overloads.empty()) frame.overloads = f.overloads;
  // For a function without generics these three fields stay empty, so `defclass` and
  // `return_annotations` in the frame say nothing about such a function.
  if (!f.generics.empty()) {
    frame.generics = f.generics;
    frame.defclass = f.defclass;
    frame.return_annotations = f.return_annotations;
  }
  frame.param_annotations = f.param_annotations;
  frame.returns_self = f.returns_self;
  frame.returns_built = f.returns_built;
  frame.returns_enum = f.returns_enum;
  frame.has_projections = !f.return_projections.empty();
  // `self_first` needs a first parameter spelled exactly `self`; a symbol without a text name
  // leaves it false. It feeds the choice of `param_offset`.
  if (!f.args.empty()) {
    const std::string* name = ctx.symbol(f.args.front()).name.text();
    frame.self_first = name && *name == "self";
  }
}

// The returned view points into the projection passed in, so that object must outlive it.
// `bind_and_check` holds a local copy for this.
std::optional<std::string_view> projection_generic(const std::optional<ProjectionKind>& projection) {
  if (!projection) return std::nullopt;
  if (const auto* p = std::get_if<annotations::UtilityParams>(&*projection)) return p->generic;
  return std::get<annotations::UtilityReturns>(*projection).generic;
}

// The receiver's type arguments, the vararg target they name, and the bindings of the
// receiver's class chain (the first binding of a name wins).
void bind_method_receiver(AnalysisContext& ctx, CallFrame& frame, const std::optional<ProjectionKind>& projection) {
  // The caller has checked that a receiver is present.
  const ExprId receiver = *frame.receiver;
  const std::vector<ValueType> recv_args = collect_self_type_args(ctx, receiver);
  if (projection && std::holds_alternative<annotations::UtilityParams>(*projection) &&
      !frame.param_annotations.empty()) {
    const std::string& name = std::get<annotations::UtilityParams>(*projection).generic;
    const auto* p = frame.param_annotations.front().as<annotations::ty::Parameterized>();
    // Declared and actual type arguments can be paired only when the counts match. For a first
    // parameter annotated `Hook<K, F>`, a projection `params<F>` and receiver arguments (string,
    // function 7), position 1 matches and function 7 becomes the vararg target.
    if (p && p->args.size() == recv_args.size()) {
      for (std::size_t i = 0; i < p->args.size(); ++i) {
        if (!p->args[i].is_simple(name)) continue;
        // A matching position that holds no known function is passed over, and the search goes on.
        if (!recv_args[i].is(core::TypeKind::Function) || !recv_args[i].function_index()) continue;
        frame.vararg_target = recv_args[i].function_index();
        break;
      }
    }
  }
  const std::optional<ValueType> r = resolve::resolve_expr(ctx, receiver);
  // A receiver that is not a known table leaves `receiver_table` and `receiver_bindings` empty.
  if (r && r->is(core::TypeKind::Table) && r->table_index()) {
    frame.receiver_table = r->table_index();
    for (auto& [table, chain] : class_chain_bindings(ctx, *frame.receiver_table, recv_args)) {
      for (auto& [name, type] : chain) frame.receiver_bindings.emplace(name, type);
    }
  }
  const auto* access = ctx.expr(frame.callee).as<Expr::FieldAccess>();
  if (!access || !access->name_range) return;
  // Bindings that only map names to type variables tell nothing about this access, so at least one
  // concrete type is needed before they are stored for it.
  const bool informative = std::any_of(frame.receiver_bindings.begin(), frame.receiver_bindings.end(),
                                       [](const auto& b) { return !b.second.is(core::TypeKind::TypeVariable); });
  if (informative) ctx.calls.method_access_bindings.insert_or_assign(frame.callee, frame.receiver_bindings);
}

// The steps from the called function's record to the argument checks.
void bind_and_check(AnalysisContext& ctx, CallFrame& frame) {
  // Copied before any step that can append records.
  const std::optional<ProjectionKind> vararg_projection = ctx.function(frame.primary()).vararg_projection;
  const bool generic = !frame.generics.empty();

  // This runs before the general binding because a vararg target found on the receiver is kept,
  // and the receiver's bindings are needed to type callbacks.
  if (frame.is_method && frame.receiver) bind_method_receiver(ctx, frame, vararg_projection);

  BindCallInputs in;
  in.function = frame.primary();
  in.callee = frame.callee;
  in.args = frame.args;
  // This count includes an implicit first parameter, which is why the binder subtracts
  // `param_offset` to find the first variadic argument.
  in.fixed_params = frame.params.size();
  in.annotations = frame.param_annotations;
  in.generics = frame.generics;
  in.defclass = frame.defclass;
  in.param_offset = frame.param_offset;
  in.is_method = frame.is_method;
  in.callable_table = frame.callee_kind.callable_table;
  // A call that must wait still goes through the remaining steps; the flag stays on the frame.
  frame.incomplete = bind_call_generics(ctx, in, frame.bindings);

  // Callback arguments are typed only after the generics are bound, so their parameters can use
  // those bindings, and before the overload is chosen.
  if (generic) {
    type_callback_arguments_from_annotations(ctx, frame.primary(), frame.args, frame.param_offset,
                                             frame.receiver_bindings, &frame.bindings);
  }

  // Outside method calls the target comes from the bindings: if the projection names F and F is
  // bound to function 7, function 7 becomes the target. A binding that is not a function leaves it
  // empty.
  if (!frame.is_method && !frame.vararg_target) {
    if (const std::optional<std::string_view> name = projection_generic(vararg_projection)) {
      const auto bound = frame.bindings.bindings.find(*name);
      if (bound != frame.bindings.bindings.end() && bound->second.is(core::TypeKind::Function)) {
        frame.vararg_target = bound->second.function_index();
      }
    }
  }

  frame.choice =
      choose_overload(ctx, frame.overloads, frame.args, frame.return_index, frame.primary(), frame.param_offset);
  // The chosen overload can add bindings, so this precedes the second round of callback typing,
  // which reads them.
  if (generic) bind_from_chosen_overload(ctx, frame.primary(), frame.choice, frame.args, frame.bindings);
  if (frame.choice.chosen) {
    std::optional<ValueType> receiver_type;
    if (frame.receiver) receiver_type = resolve::resolve_expr(ctx, *frame.receiver);
    type_callback_arguments_from_overload(ctx, *frame.choice.chosen, frame.choice.self_offset, frame.args,
                                          frame.bindings.bindings, receiver_type);
  }

  // This step takes the bindings mutably, so it comes before the argument checks, which read them
  // through a pointer.
  type_expression_string_arguments(ctx, frame.primary(), frame.args, frame.arg_ranges, frame.param_offset,
                                   frame.bindings);
  ArgumentCheckInputs checks;
  checks.call_id = frame.call_id;
  checks.function = frame.primary();
  checks.primary = frame.primary();
  checks.choice = &frame.choice;
  checks.param_offset = frame.param_offset;
  checks.vararg_target = frame.vararg_target;
  checks.args = frame.args;
  checks.arg_ranges = frame.arg_ranges;
  checks.bindings = &frame.bindings;
  if (frame.is_method) {
    checks.receiver_bindings = &frame.receiver_bindings;
    checks.receiver_table = frame.receiver_table;
    // The access is passed on only when bindings are stored for it.
    if (ctx.calls.method_access_bindings.contains(frame.callee)) checks.method_access = frame.callee;
  }
  record_argument_checks(ctx, checks);
}

// Steps 1 to 15: the call's type before the forwarded-argument and secret rules.
std::optional<ValueType> resolve_call_steps(AnalysisContext& ctx, CallFrame& frame) {
  const std::optional<ValueType> callee_type = resolve::resolve_expr(ctx, frame.callee);
  // Returning none here does not yet settle the call: `resolve_call` may still answer from an
  // argument the call is recorded to hand back.
  if (!callee_type) return std::nullopt;
  frame.callee_kind = dispatch_callee(ctx, callee_type->unwrapped(), frame.return_index);
  switch (frame.callee_kind.kind) {
    case CalleeDispatch::Kind::None: return std::nullopt;
    // The dispatch has already produced the type, so no function is read, nothing is bound and no
    // arguments are checked on this path.
    case CalleeDispatch::Kind::Answer: return std::move(frame.callee_kind.answer);
    case CalleeDispatch::Kind::Function: break;
  }
  // This precedes the redirect below, so the recorded function is the one the callee itself
  // resolved to.
  if (frame.callee_kind.direct_function) record_called_function(ctx, frame);

  // A redirected function is read in its place (one lookup), after its cross-file
  // completion had its chance.
  const auto& redirects = ctx.deferred.own_function_for_shared;
  if (!redirects.empty()) {
    if (auto it = redirects.find(frame.primary()); it != redirects.end()) frame.callee_kind.primary = it->second;
  }
  // The hook runs before `read_function`, because the frame copies the record once and would miss
  // anything completed later.
  resolve::hooks_of(ctx).deferred_global_symbol_type(ctx, frame.primary().value());

  // The metatable rules describe only the first returned value. Other return positions, and
  // contexts without shared data, go through the ordinary steps.
  if (frame.return_index == 0 && ctx.shared) {
    const PreResolvedGlobals& store = ctx.store();
    if (store.setmetatable_func_idx == frame.primary()) return setmetatable_rule(ctx, frame.args);
    if (store.getmetatable_func_idx == frame.primary()) return getmetatable_result(ctx, frame.args);
  }

  read_function(ctx, frame);
  // This needs `params` and `self_first`, so it follows `read_function`, and the binding steps
  // below need its result to line arguments up with parameters.
  frame.param_offset =
      implicit_first_argument(frame.callee_kind, !frame.params.empty(), frame.self_first, frame.is_method);
  bind_and_check(ctx, frame);
  return call_result(ctx, frame);
}

}  // namespace

std::optional<ValueType> resolve_call(AnalysisContext& ctx, ExprId call_id, const Expr::Call& call) {
  CallFrame frame;
  frame.call_id = call_id;
  frame.callee = call.callee;
  frame.args = call.args;
  frame.arg_ranges = call.args.ranges();
  frame.return_index = call.result_index;
  frame.offset = call.range.start;
  frame.is_method = call.method_call;
  // The receiver is set for a field access callee whether or not the call is a method call;
  // `is_method` tells the two apart.
  if (const auto* access = ctx.expr(call.callee).as<Expr::FieldAccess>()) frame.receiver = access->receiver;

  // The steps run first even when the argument's type will replace their result, since they record
  // which argument is handed back and run the argument checks.
  std::optional<ValueType> result = resolve_call_steps(ctx, frame);

  // A call that hands back one of its arguments answers that argument's type, unless
  // the callee narrows exactly that argument.
  if (!ctx.call_returns_argument.empty()) {
    if (auto it = ctx.call_returns_argument.find(call_id); it != ctx.call_returns_argument.end()) {
      if (forced_expr_type(ctx, call_id) != ForcedExprType::Matches) {
        const std::uint64_t k = it->second;
        // The recorded position is checked again against this call's arguments before it is used.
        if (k >= frame.args.size()) return std::nullopt;
        // This path returns the argument's type directly, without passing it through
        // `apply_secret_rules`.
        return resolve::resolve_expr(ctx, frame.args[k]);
      }
    }
  }
  if (!result) return std::nullopt;
  return apply_secret_rules(ctx, std::move(*result), frame.callee, frame.args, frame.offset, frame.is_method);
}

}  // namespace orvane::engine::analysis::resolve_call
