// Generic bindings completed from the parameters of the overload a call chose, and a
// `fun`-constrained generic named by a string rebound to the function of that name.
#include <algorithm>

#include "engine/analysis/argument_shapes.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"

namespace orvane::engine::analysis::resolve_call {
namespace {

using core::TypeKind;

// Unbound, or bound only to its declared constraint.
bool open_for_argument(const CallBindings& out, const std::string& name) {
  return !out.bindings.contains(name) || out.constraint_bound_names.contains(name);
}

// Reads three forms of parameter type `p`: a bare variable takes the argument's type `a`, a table
// whose value type is a variable takes the argument's element type, and a function returning a
// variable takes what the argument returns. Other forms leave `out` untouched, as do variables
// that are not among `names`.
void bind_from_parameter(AnalysisContext& ctx, std::span<const std::string> names, std::uint64_t k, ExprId arg,
                         const ValueType& a, const ValueType& p, CallBindings& out) {
  if (p.is(TypeKind::TypeVariable)) {
    const std::string& name = p.text();
    if (!is_generic_name(names, name) || !open_for_argument(out, name)) return;
    out.bindings.insert_or_assign(name, a);
    // The name now rests on a real argument, so it must leave this set. Otherwise
    // `open_for_argument` would let a later argument replace the binding.
    out.constraint_bound_names.erase(name);
    // `k` counts the call's arguments, without the self offset. `bind_named_functions` uses it to
    // get back to the argument, so it has to be overwritten together with the binding.
    out.binding_arguments.insert_or_assign(name, k);
    out.inferred_names.insert(name);
    return;
  }
  if (p.is(TypeKind::Table) && p.table_index()) {
    // Held as a copy, so it does not depend on the table record while `element_type_of_expr` works
    // on the mutable context.
    const std::optional<ValueType> value = ctx.table(*p.table_index()).value_type;
    if (!value || !value->is(TypeKind::TypeVariable)) return;
    const std::string name = value->text();
    // Stricter than the other two branches: a name bound only to its constraint counts as taken
    // here.
    if (!is_generic_name(names, name) || out.bindings.contains(name)) return;
    std::optional<ValueType> element = element_type_of_expr(ctx, arg);
    if (!element) return;
    out.bindings.emplace(name, std::move(*element));
    out.binding_arguments.try_emplace(name, k);
    out.inferred_names.insert(name);
    out.element_bound_names.insert(name);
    return;
  }
  if (p.is(TypeKind::Function) && p.function_index()) {
    const std::vector<ValueType> returns = ctx.function(*p.function_index()).return_annotations;
    // The outer optional tells whether the lookup was made, the inner one whether it found a type.
    // A lookup that found nothing is therefore not repeated for the next return annotation.
    std::optional<std::optional<ValueType>> result;  // computed once per argument
    for (const ValueType& r : returns) {
      if (!r.is(TypeKind::TypeVariable)) continue;
      const std::string& name = r.text();
      if (!is_generic_name(names, name) || !open_for_argument(out, name)) continue;
      if (!result) result = callable_signature_of_expr(ctx, arg).returns;
      if (!*result) continue;
      out.bindings.insert_or_assign(name, **result);
      out.constraint_bound_names.erase(name);
      out.inferred_names.insert(name);
    }
  }
}

// A generic `F: fun` bound to a string names a global function: F stands for it.
void bind_named_functions(AnalysisContext& ctx, const Function& f, std::span<const ExprId> args,
                          CallBindings& out) {
  for (const GenericParam& g : f.generics) {
    if (!g.constraint || !g.constraint->is_plain_function()) continue;
    auto bound = out.bindings.find(g.name);
    if (bound == out.bindings.end() || !bound->second.is(TypeKind::String)) continue;
    auto position = out.binding_arguments.find(g.name);
    // Without a recorded argument, or with a position past the arguments, the string cannot be
    // traced to an expression, and the binding stays a string.
    if (position == out.binding_arguments.end() || position->second >= args.size()) continue;
    const ExprId arg = args[position->second];
    std::optional<std::string> text;
    if (auto literal = ctx.string_values.find(arg); literal != ctx.string_values.end()) {
      text = literal->second;
    } else {
      text = expr_string_literal(ctx, arg);
    }
    if (!text) continue;
    const std::optional<SymbolIndex> symbol = lookup_name(ctx, SymbolNameRef::name(*text), ScopeIndex(0));
    if (!symbol || ctx.symbol(*symbol).versions.empty()) continue;
    // The symbol's last version decides. If F is bound to the string "OnLoad" and that name last
    // resolved to a function, F becomes that function type. An unresolved or other type leaves the
    // string in place.
    const std::optional<ValueType>& type = ctx.last_version(*symbol).resolved;
    if (type && type->is(TypeKind::Function) && type->function_index()) bound->second = *type;
  }
}

}  // namespace

void bind_from_chosen_overload(AnalysisContext& ctx, FunctionIndex function, const OverloadChoice& choice,
                               std::span<const ExprId> args, CallBindings& out) {
  const Function& f = ctx.function(function);
  if (f.generics.empty()) return;
  std::vector<std::string> names;
  for (const GenericParam& g : f.generics) names.push_back(g.name);
  if (choice.chosen) {
    const std::vector<core::ResolvedOverloadParam> params = choice.chosen->params;
    for (std::uint64_t k = 0; k < args.size(); ++k) {
      // With `self_offset` 1, argument 0 meets params[1]. Arguments beyond the overload's
      // parameters are skipped, as are parameters without a type.
      const std::uint64_t pi = k + choice.self_offset;
      if (pi >= params.size() || !params[pi].typ) continue;
      const std::optional<ValueType> a = resolve::resolve_expr(ctx, args[k]);
      if (!a) continue;
      bind_from_parameter(ctx, names, k, args[k], *a, *params[pi].typ, out);
    }
  }
  // Runs even when no overload was chosen, and after the loop, so that it also sees the string
  // bindings the loop has just made. The function is looked up again because the loop resolves
  // expressions on the mutable context.
  bind_named_functions(ctx, ctx.function(function), args, out);
}

}  // namespace orvane::engine::analysis::resolve_call
