// What each generic name of a called function stands for at one call site: from the
// receiver, the called table, the arguments against their parameters, the variadic
// arguments, the vararg returns projection, and the declared constraints.
#include <algorithm>

#include "engine/analysis/generic_binding.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/resolve_call/created_class_parents.hpp"
#include "engine/analysis/resolve_call/parameter_versions.hpp"
#include "engine/annotations/type_queries.hpp"

namespace orvane::engine::analysis::resolve_call {

// The comparison is exact, so a variadic name, which is stored with its leading dots, is not found
// by its bare form.
bool is_generic_name(std::span<const std::string> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

namespace {

// The negation of this test decides whether a name bound from an argument is also listed in
// `inferred_names`: a table type with an index is bound but left off that list.
bool is_class_instance(const ValueType& t) { return t.is(core::TypeKind::Table) && t.table_index().has_value(); }

// `pi` is a parameter position, with the implicit first argument already counted. A position past
// the annotations answers false, so extra arguments are treated as ordinary values.
bool has_backtick(std::span<const AnnotationType> annotations, std::uint64_t pi) {
  return pi < annotations.size() && annotations::contains_backtick(annotations[pi]);
}

// Callers check that the name is still free. `emplace` would keep an older type, but the name
// would still be added to `inferred_names`, so calling this for a bound name would mix the origins
// of two bindings.
void bind_new(CallBindings& out, const std::string& name, ValueType type, std::uint64_t k, bool inferred) {
  out.bindings.emplace(name, std::move(type));
  out.binding_arguments.try_emplace(name, k);
  if (inferred) out.inferred_names.insert(name);
}

// A `keyof` generic keeps the literal key a plain string argument was written with.
bool keyof_constrained(const Function& f, std::string_view name) {
  // The first constraint entry with this name decides and later ones are not read. The text must
  // begin with `keyof` and a space.
  for (const GenericConstraintText& g : f.generic_constraints_raw)
    if (g.name == name) return g.constraint && g.constraint->starts_with("keyof ");
  return false;
}

void bind_type_variable(AnalysisContext& ctx, const BindCallInputs& in, std::uint64_t k, const ValueType& t,
                        const std::string& name, CallBindings& out) {
  // An empty union says nothing about the generic, so the name stays free for a later argument or
  // for its constraint.
  if (t.is_empty_union()) return;
  const ExprId e = in.args[k];
  const std::uint64_t pi = in.param_offset + k;
  ValueType c = t;
  if (has_backtick(in.annotations, pi)) {
    // Under a backtick annotation the string argument names a type, so the generic stands for that
    // type and not for `string`.
    c = backtick_argument_type(ctx, e, t);
  } else if (t.is_plain_string()) {
    // With a generic K constrained by `keyof Options`, an argument known to hold "width" binds K
    // to the literal "width". Without that constraint, or when the string's value is not known, K
    // is bound to plain `string`.
    auto literal = ctx.string_values.find(e);
    if (literal != ctx.string_values.end() && keyof_constrained(ctx.function(in.function), name))
      c = ValueType::string_literal(literal->second);
  }
  const bool inferred = !is_class_instance(c);
  bind_new(out, name, std::move(c), k, inferred);
}

// Only direct members are examined: `fun() | string` answers true, while a lone function
// annotation or a function nested deeper in a member answers false.
bool is_function_union_annotation(const AnnotationType& a) {
  const auto* u = a.as<annotations::ty::Union>();
  if (!u) return false;
  return std::any_of(u->members.begin(), u->members.end(),
                     [](const AnnotationType& m) { return m.as<annotations::ty::Fun>() != nullptr; });
}

// The generic names of the callee's declaration, in order.
std::vector<std::string> generic_names(std::span<const GenericParam> generics) {
  std::vector<std::string> names;
  names.reserve(generics.size());
  for (const GenericParam& g : generics) names.push_back(g.name);
  return names;
}

// Runs the annotation matcher for argument k; the names it bound (and only those: a
// receiver- or table-bound name keeps its own origin) take argument k.
void match_annotation(AnalysisContext& ctx, const BindCallInputs& in, std::span<const std::string> names,
                      std::uint64_t k, CallBindings& out) {
  // Annotations are indexed by parameter, not by argument: with a `param_offset` of 1, argument 0
  // meets annotation 1. An argument past the annotations binds nothing here.
  const std::uint64_t pi = in.param_offset + k;
  if (pi >= in.annotations.size()) return;
  // The matcher writes into the same map it reads, so the names present beforehand are copied
  // first. Comparing against that list is the way to tell which bindings came from argument k.
  std::vector<std::string> before;
  before.reserve(out.bindings.size());
  for (const auto& [name, _] : out.bindings) before.push_back(name);
  const std::size_t size_before = out.bindings.size();
  bind_generics_from_argument(ctx, in.annotations[pi], names, in.generics, in.defclass, in.args[k], out.bindings,
                              out.element_bound_names);
  if (out.bindings.size() == size_before) return;
  for (const auto& [name, _] : out.bindings) {
    if (std::find(before.begin(), before.end(), name) != before.end()) continue;
    // A name that already has a source argument keeps it, and is then not marked as inferred a
    // second time.
    if (out.binding_arguments.try_emplace(name, k).second) out.inferred_names.insert(name);
  }
}

void bind_union_parameter(AnalysisContext& ctx, const BindCallInputs& in, std::span<const std::string> names,
                          std::uint64_t k, const ValueType& t, const ValueType& pt, CallBindings& out) {
  const std::uint64_t pi = in.param_offset + k;
  // For a union such as `fun(): T | T` the matcher goes first, so T can come from inside a
  // function argument. The check below then finds T bound and does not overwrite it with the type
  // of the whole argument.
  if (pi < in.annotations.size() && is_function_union_annotation(in.annotations[pi]))
    match_annotation(ctx, in, names, k, out);
  const ValueType* variable = nullptr;
  for (const ValueType& m : pt.members())
    if (m.is(core::TypeKind::TypeVariable)) {
      variable = &m;
      break;
    }
  // Only the first type variable among the direct members is considered. If it is bound, the rest
  // of the union is not tried.
  if (!variable || out.bindings.contains(variable->text())) return;
  const std::string name = variable->text();
  // The parameter's own nil must not leak into the generic: for a parameter `T | nil`, an argument
  // of type `string | nil` binds T to `string`. A plain nil argument becomes an empty union, which
  // the check below rejects, so T stays free.
  ValueType rest = t;
  if (t.is(core::TypeKind::Nil)) {
    rest = ValueType::union_of({});
  } else if (t.is(core::TypeKind::Union)) {
    std::vector<ValueType> kept;
    for (const ValueType& m : t.members())
      if (!m.is(core::TypeKind::Nil)) kept.push_back(m);
    rest = ValueType::union_of(std::move(kept));
  }
  if (rest.is(core::TypeKind::Nil) || rest.is_empty_union()) return;
  ValueType c = has_backtick(in.annotations, pi) ? backtick_argument_type(ctx, in.args[k], rest) : std::move(rest);
  const bool inferred = !is_class_instance(c);
  bind_new(out, name, std::move(c), k, inferred);
}

void bind_arguments(AnalysisContext& ctx, const BindCallInputs& in, std::span<const std::string> names,
                    CallBindings& out) {
  // Arguments are taken left to right and these direct rules bind only free names. For parameters
  // (T, T) called with a string and then a number, T is `string`.
  for (std::uint64_t k = 0; k < in.args.size(); ++k) {
    const std::optional<ValueType> t = resolve::resolve_expr(ctx, in.args[k]);
    // An argument without a type yet is skipped entirely, matcher included, so a later argument
    // may bind the name instead.
    if (!t) continue;
    const std::optional<ValueType> pt = parameter_type(ctx, in.function, in.param_offset + k);
    if (pt) {
      if (pt->is(core::TypeKind::TypeVariable)) {
        if (!out.bindings.contains(pt->text())) bind_type_variable(ctx, in, k, *t, pt->text(), out);
      } else if (pt->is(core::TypeKind::Union)) {
        bind_union_parameter(ctx, in, names, k, *t, *pt, out);
      } else if (pt->is(core::TypeKind::Secret) && pt->inner().is(core::TypeKind::TypeVariable)) {
        // A secret parameter wraps the variable, so the argument's own secret wrapper is taken off
        // before binding; otherwise T would itself carry the secrecy. This branch also requires
        // the name to be a declared generic of the function.
        const std::string& name = pt->inner().text();
        if (is_generic_name(names, name) && !out.bindings.contains(name))
          bind_new(out, name, t->without_secret(), k, true);
      }
    }
    // The matcher also runs when the parameter has no stored type, and after the direct rules.
    // Names those rules bound are already in the map, so they keep their recorded argument.
    match_annotation(ctx, in, names, k, out);
  }
}

void bind_receiver(AnalysisContext& ctx, const BindCallInputs& in, CallBindings& out) {
  // These names get no entry in `binding_arguments`, because they come from the receiver and not
  // from an argument position.
  for (auto& [name, type] : receiver_type_arg_bindings(ctx, in.function, in.callee))
    if (out.bindings.emplace(name, std::move(type)).second) out.inferred_names.insert(name);
}

void bind_called_table(AnalysisContext& ctx, const BindCallInputs& in, std::span<const std::string> names,
                       CallBindings& out) {
  // The list is copied because the next call takes the context mutably and may append records.
  const std::vector<std::string> params = ctx.table(*in.callable_table).generic_params;
  if (params.empty()) return;
  const std::vector<ValueType> targs = collect_self_type_args(ctx, in.callee);
  // Parameters and type arguments pair by position, and the shorter list ends the pairing. A table
  // generic that the function does not declare is passed over.
  for (std::size_t i = 0; i < params.size() && i < targs.size(); ++i) {
    const std::string& p = params[i];
    if (!is_generic_name(names, p) || out.bindings.contains(p)) continue;
    // Binding T to the type variable T would add no knowledge and would block the arguments from
    // supplying a real type.
    if (targs[i].is(core::TypeKind::TypeVariable) && targs[i].text() == p) continue;
    out.bindings.emplace(p, targs[i]);
    out.inferred_names.insert(p);
  }
}

// True when the call must wait for a variadic argument's type.
bool bind_variadic(AnalysisContext& ctx, const BindCallInputs& in, std::span<const std::string> names,
                   CallBindings& out) {
  auto variadic = std::find_if(names.begin(), names.end(), [](const std::string& n) { return n.starts_with("..."); });
  if (variadic == names.end() || out.bindings.contains(*variadic)) return false;
  // In either of these phases the call no longer waits: unresolved variadic arguments are left out
  // and the known ones are used.
  const bool settle = ctx.call_state.finishing_pending_calls || ctx.call_state.deferred_globals_finished;
  // `fixed_params` counts the implicit first parameter but `args` does not: with 3 fixed
  // parameters and an offset of 1, the variadic part starts at argument 2. The comparison keeps
  // the unsigned subtraction from wrapping.
  const std::uint64_t first = in.fixed_params > in.param_offset ? in.fixed_params - in.param_offset : 0;
  std::vector<ValueType> known;
  bool waiting = false;
  for (std::uint64_t k = first; k < in.args.size(); ++k) {
    if (std::optional<ValueType> t = resolve::resolve_expr(ctx, in.args[k])) {
      known.push_back(std::move(*t));
    } else {
      waiting = true;
    }
  }
  // Waiting returns before anything is bound, so the variadic name never gets a type built from
  // only some of its arguments while others may still resolve.
  if (waiting && !settle) return true;
  if (known.empty()) return false;
  // One argument binds its own type; two or more are combined into an intersection. With none
  // known, the name stays free for its constraint.
  ValueType bound = known.size() == 1 ? std::move(known.front()) : ValueType::intersection(std::move(known));
  out.bindings.emplace(*variadic, std::move(bound));
  out.inferred_names.insert(*variadic);
  return false;
}

// The last argument's call supplies the variadic values: its callee stands for `returns<F>`.
void bind_returns_projection(AnalysisContext& ctx, const BindCallInputs& in, CallBindings& out) {
  const Function& f = ctx.function(in.function);
  if (!f.vararg_projection) return;
  const auto* returns = std::get_if<annotations::UtilityReturns>(&*f.vararg_projection);
  if (!returns || out.bindings.contains(returns->generic)) return;
  const std::uint64_t fixed = in.fixed_params > in.param_offset ? in.fixed_params - in.param_offset : 0;
  // The last argument must lie in the variadic part: with 2 fixed arguments, a call passing 2
  // stops here, and a call passing 3 goes on with argument 2.
  if (in.args.size() <= fixed) return;
  // `returns` points into the function record, so the name is copied before resolving an
  // expression, which may append records.
  const std::string name = returns->generic;
  const auto* call = ctx.expr(in.args.back()).as<Expr::Call>();
  if (!call) return;
  const std::optional<ValueType> callee = resolve::resolve_expr(ctx, call->callee);
  if (!callee || !callee->is(core::TypeKind::Function) || !callee->function_index()) return;
  out.bindings.emplace(name, ValueType::function(callee->function_index()));
  out.inferred_names.insert(name);
}

// A constraint is a fallback for names still free. Such names go to `constraint_bound_names`, not
// `inferred_names`, so later steps can tell a declared bound from a type found at the call. A
// generic without a constraint stays unbound.
void bind_constraints(const BindCallInputs& in, CallBindings& out) {
  for (const GenericParam& g : in.generics) {
    if (!g.constraint || out.bindings.contains(g.name)) continue;
    out.bindings.emplace(g.name, *g.constraint);
    out.constraint_bound_names.insert(g.name);
  }
}

void bind_narrowed_argument(const AnalysisContext& ctx, const BindCallInputs& in, CallBindings& out) {
  const std::optional<std::uint64_t> narrows = ctx.function(in.function).narrows_arg;
  if (!narrows || *narrows == 0) return;
  // `narrows_arg` counts from 1 and zero is ignored. With a value of 1 and an offset of 1, this
  // reads parameter 1, the one after the implicit first.
  const std::optional<ValueType> pt = parameter_type(ctx, in.function, *narrows + in.param_offset - 1);
  if (pt && pt->is(core::TypeKind::TypeVariable) && !out.bindings.contains(pt->text()))
    out.bindings.emplace(pt->text(), ValueType::any());
}

}  // namespace

// The order is a priority, since these steps leave bound names alone: receiver, called table,
// arguments, variadic part, projection, constraints, and last `any` for a narrowed argument.
// Moving constraints earlier would hide what the arguments say.
bool bind_call_generics(AnalysisContext& ctx, const BindCallInputs& in, CallBindings& out) {
  if (in.generics.empty()) return false;
  const std::vector<std::string> names = generic_names(in.generics);
  if (in.is_method) bind_receiver(ctx, in, out);
  if (in.callable_table) bind_called_table(ctx, in, names, out);
  bind_arguments(ctx, in, names, out);
  // The answer is kept rather than acted on at once, so the remaining steps still fill `out` for a
  // call that has to wait.
  const bool waits = bind_variadic(ctx, in, names, out);
  add_created_class_parents(ctx, in, out.bindings);
  bind_returns_projection(ctx, in, out);
  bind_constraints(in, out);
  bind_narrowed_argument(ctx, in, out);
  return waits;
}

std::optional<std::uint64_t> find_argument_with_text(std::span<const ExprId> args,
                                                     const ExprTextMap& string_literals,
                                                     std::string_view text) {
  for (std::uint64_t k = 0; k < args.size(); ++k) {
    // Arguments without a known literal are passed over. The result is a position in `args`,
    // without the parameter offset.
    auto it = string_literals.find(args[k]);
    if (it != string_literals.end() && it->second == text) return k;
  }
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::resolve_call
