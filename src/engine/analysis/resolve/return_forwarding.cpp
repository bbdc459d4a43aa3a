// Return forwarding: `return g(...)` in a function without declared returns hands on
// every result of g, but the IR build gave the function a slot for the first only. Once
// g and its return count are known, the function gets a slot per further result (each
// defined by a copy of the call selecting it) and g's overloads adapted to the call.
#include <algorithm>
#include <utility>

#include "engine/analysis/resolve/iteration_steps.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/return_slots.hpp"
#include "engine/analysis/resolve/type_tests.hpp"
#include "engine/analysis/resolve/version_operations.hpp"
#include "engine/analysis/versions.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::resolve {

namespace {

using core::ResolvedOverload;
using core::TypeKind;
using core::ValueType;

bool has_return_only_overload(const Function& function) {
  return std::any_of(function.overloads.begin(), function.overloads.end(),
                     [](const ResolvedOverload& o) { return o.is_return_only; });
}

// No declared returns, no return-only overload, and return slots for position 0 only.
bool is_candidate(const AnalysisContext& ctx, const Function& function) {
  if (!function.return_annotations.empty() || has_return_only_overload(function) || function.rets.empty())
    return false;
  return std::all_of(function.rets.begin(), function.rets.end(), [&](SymbolIndex slot) {
    if (slot.is_global()) return true;
    const auto* name = ctx.symbol(slot).name.function_ret();
    return !name || name->index == 0;
  });
}

// The function a callee type calls: the type's own, else the first function member of a
// union or intersection.
std::optional<FunctionIndex> called_function(ValueType callee) {
  const ValueType type = std::move(callee).into_unwrapped();
  if (type.is(TypeKind::Function)) return type.function_index();
  if (type.is(TypeKind::Union) || type.is(TypeKind::Intersection))
    for (const ValueType& member : type.members())
      if (member.is(TypeKind::Function) && member.function_index()) return member.function_index();
  return std::nullopt;
}

struct Projection {
  std::uint64_t position = 0;
  FunctionIndex function;
};

std::optional<Projection> projection_of(const AnalysisContext& ctx, ExprId call, FunctionIndex callee) {
  const auto found = return_projection_call(ctx, call, callee);
  if (!found) return std::nullopt;
  return Projection{found->first, found->second};
}

// The slots 1 .. count-1, each defined by a copy of the call selecting its position.
void add_result_slots(AnalysisContext& ctx, FunctionIndex function, SymbolIndex first_slot, const Expr::Call& call,
                      std::uint64_t count, std::vector<VersionKey>& result) {
  const ScopeIndex scope = ctx.symbol(first_slot).scope;
  const DefNode def = ctx.symbol(first_slot).versions.front().def;
  for (std::uint64_t j = 1; j < count; ++j) {
    Expr::Call copy = call;
    copy.result_index = static_cast<std::uint32_t>(j);
    copy.as_statement = false;
    const ExprId selected = ctx.push_expr(std::move(copy));
    const auto [slot, version] = declare_symbol(ctx, SymbolName::function_ret(function, j), scope, def);
    set_last_version_def(ctx.symbols, slot, selected);
    std::vector<SymbolIndex>& rets = ctx.function_mut(function).rets;
    if (std::find(rets.begin(), rets.end(), slot) == rets.end()) rets.push_back(slot);
    result.emplace_back(slot, version);
  }
}

// The callee's overloads on the function: a projected last `Any` return opened into the
// projected function's returns, the call's bindings substituted.
void forward_overloads(AnalysisContext& ctx, FunctionIndex function, FunctionIndex callee, ExprId call) {
  std::vector<ResolvedOverload> copies = ctx.function(callee).overloads;
  if (copies.empty()) return;
  const std::optional<BindingMap> bindings = call_binding_map(ctx, call);
  std::optional<Projection> projection = projection_of(ctx, call, callee);
  std::optional<std::vector<ValueType>> projected;
  bool tail = false;
  if (projection) {
    const Function& target = ctx.function(projection->function);
    tail = target.has_vararg_return;
    if (!target.return_annotations.empty()) {
      projected = target.return_annotations;
    } else {
      projected = return_types_of_slots(ctx, projection->function, function_return_count(ctx, projection->function));
    }
  }
  const ResolveHooks& hooks = hooks_of(ctx);
  for (ResolvedOverload& overload : copies) {
    if (projected && overload.returns.size() == projection->position + 1 && overload.returns.back().is(TypeKind::Any)) {
      overload.returns.pop_back();
      overload.returns.insert(overload.returns.end(), projected->begin(), projected->end());
      overload.has_vararg_tail = overload.has_vararg_tail || tail;
      overload.returns_raw.clear();
    }
    if (bindings)
      for (ValueType& type : overload.returns) type = hooks.substitute_type_vars(ctx, type, *bindings);
  }
  for (ResolvedOverload& overload : copies) core::add_unique_overload(ctx.function_mut(function), std::move(overload));
  ctx.resolve_state.forwarded_return_functions.insert(function);
}

void forward_function(AnalysisContext& ctx, FunctionIndex function, std::vector<VersionKey>& result) {
  for (const auto& [range, slots] : group_return_slots(ctx, function)) {
    if (slots.size() != 1 || slots.front().position != 0) continue;
    const SymbolIndex first_slot = slots.front().symbol;
    const std::optional<ExprId> source = ctx.symbol(first_slot).versions.front().source;
    if (!source) continue;
    const auto* found = ctx.expr(*source).as<Expr::Call>();
    if (!found || found->result_index != 0) continue;
    const Expr::Call call = *found;
    std::optional<ValueType> callee_type = resolve_expr(ctx, call.callee);
    if (!callee_type) continue;
    std::optional<FunctionIndex> callee = called_function(std::move(*callee_type));
    if (!callee) continue;
    if (const auto remapped = ctx.deferred.own_function_for_shared.find(*callee);
        remapped != ctx.deferred.own_function_for_shared.end())
      callee = remapped->second;
    const std::optional<Projection> projection = projection_of(ctx, *source, *callee);
    const std::uint64_t count = projection ? projection->position + function_return_count(ctx, projection->function)
                                           : function_return_count(ctx, *callee);
    if (count < 2) continue;
    add_result_slots(ctx, function, first_slot, call, count, result);
    forward_overloads(ctx, function, *callee, *source);
  }
}

}  // namespace

std::vector<VersionKey> split_multi_value_calls(AnalysisContext& ctx) {
  std::vector<VersionKey> result;
  // Functions that typing a callee appends are not visited.
  const std::size_t count = ctx.functions.size();
  for (std::size_t f = 0; f < count; ++f) {
    const FunctionIndex function(f);
    if (is_candidate(ctx, ctx.function(function))) forward_function(ctx, function, result);
  }
  return result;
}

}  // namespace orvane::engine::analysis::resolve
