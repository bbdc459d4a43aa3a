// Argument checks: what each argument of a resolved call was expected to be, kept with
// the call's generic origins in its resolved-call record for the mismatch rules.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/analysis/annotation_lowering.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/resolve_call/own_parameters.hpp"
#include "engine/analysis/versions.hpp"
#include "engine/annotations/function_signature.hpp"
#include "engine/annotations/type_queries.hpp"

namespace orvane::engine::analysis::resolve_call {
namespace {

using annotations::GenericDecl;

// One call as the checks read it.
struct CallView {
  // The view holds references to the context, the inputs and the function, so it must not outlive
  // the record_argument_checks call that builds it.
  AnalysisContext& ctx;
  const ArgumentCheckInputs& in;
  const Function& f;
  // Null when no overload was chosen; the helpers then read the function's own parameters instead.
  const core::ResolvedOverload* chosen;
  // Added to an argument index to reach the chosen overload's parameter: with an offset of 1,
  // argument 0 meets params[1]. The function's own parameters are reached with in.param_offset
  // instead, and the two offsets must not be mixed.
  std::uint64_t self_offset;
  std::vector<GenericDecl> generics;
  const CallBindings& bindings;
};

// A static object, so the reference kept in CallView stays valid for a call that came without
// bindings.
const CallBindings& no_bindings() {
  static const CallBindings empty;
  return empty;
}

std::vector<GenericDecl> generic_decls(const Function& f) {
  std::vector<GenericDecl> out;
  out.reserve(f.generics.size());
  for (const GenericParam& g : f.generics) out.push_back(GenericDecl{g.name, std::nullopt});
  return out;
}

// Null past the end of the parameter list. The name's text is handed on as a pointer too, so
// callers test the result before reading it.
const std::string* own_param_name(const CallView& v, std::uint64_t at) {
  if (at >= v.f.args.size()) return nullptr;
  return v.ctx.symbol(v.f.args[at]).name.text();
}

// The annotation of the parameter the argument meets: the function's own parameter (with a
// chosen overload only when it has the same name), or the vararg annotation past the list.
const AnnotationType* param_annotation(const CallView& v, std::uint64_t k, const std::string& param_name) {
  const std::uint64_t at = k + v.in.param_offset;
  if (at < v.f.args.size()) {
    if (v.chosen) {
      const std::string* own = own_param_name(v, at);
      if (own == nullptr || *own != param_name) return nullptr;
    }
    // The annotation list may be shorter than the parameter list; a position past its end counts
    // as unannotated.
    if (at >= v.f.param_annotations.size()) return nullptr;
    const AnnotationType& a = v.f.param_annotations[at];
    // An annotation whose simple text is empty is treated as no annotation.
    const std::string* text = a.simple_text();
    return text != nullptr && text->empty() ? nullptr : &a;
  }
  if (v.chosen || !v.f.vararg_annotation) return nullptr;
  return &*v.f.vararg_annotation;
}

// Requires vararg_annotation to be set, since it is dereferenced without a test. A backtick
// annotation, or a type variable whose name starts with "...", yields no expectation for a single
// argument.
std::optional<ValueType> vararg_annotation_type(const CallView& v) {
  const AnnotationType& a = *v.f.vararg_annotation;
  if (a.as<annotations::ty::Backtick>() != nullptr) return std::nullopt;
  std::optional<ValueType> t = resolve_annotation_in_context(v.ctx, a, v.generics);
  if (t && t->is(core::TypeKind::TypeVariable) && t->text().starts_with("...")) return std::nullopt;
  return t;
}

// The parameter's type before any adjustment, with the chosen overload's optional flag.
std::optional<ValueType> parameter_expectation(const CallView& v, std::uint64_t k, bool& optional) {
  if (v.chosen) {
    const std::uint64_t at = k + v.self_offset;
    if (at >= v.chosen->params.size()) return std::nullopt;
    // Written on this path alone; without a chosen overload the caller's value is left as it was.
    optional = v.chosen->params[at].optional;
    return v.chosen->params[at].typ;
  }
  const std::uint64_t at = k + v.in.param_offset;
  if (at < v.f.args.size()) return own_param_type(v.ctx, v.in.function, at);
  // With 2 own parameters and an offset of 0, argument 3 gives past = 1. If the varargs are
  // projected from another function's parameters, that argument is therefore held against
  // parameter 1 of the vararg target.
  const std::uint64_t past = at - v.f.args.size();
  if (v.in.vararg_target && v.f.vararg_projection &&
      std::holds_alternative<annotations::UtilityParams>(*v.f.vararg_projection)) {
    return own_param_type(v.ctx, *v.in.vararg_target, past);
  }
  if (v.f.vararg_annotation) return vararg_annotation_type(v);
  return std::nullopt;
}

// Yields "?" when the argument has no parameter to meet. With a chosen overload the overload's
// name is used, and param_annotation and check_argument compare it with the function's own name at
// that position before trusting the two to be the same parameter.
std::string parameter_name(const CallView& v, std::uint64_t k) {
  if (v.chosen) {
    const std::uint64_t at = k + v.self_offset;
    return at < v.chosen->params.size() ? v.chosen->params[at].name : "?";
  }
  const std::uint64_t at = k + v.in.param_offset;
  if (at < v.f.args.size()) {
    const std::string* name = own_param_name(v, at);
    return name != nullptr ? *name : "?";
  }
  return v.f.vararg_annotation ? "..." : "?";
}

// `fun` from a function annotation becomes the shape the annotation spells.
std::optional<ValueType> function_shape_of(const CallView& v, const AnnotationType& annotation) {
  const annotations::MapNames<StringMap<AnnotationType>> own(v.ctx.alias_fun_types);
  const annotations::MapNames<StringMap<AnnotationType>> store(v.ctx.store().alias_fun_types);
  const std::optional<annotations::OverloadSig> sig = annotations::annotation_function_signature(annotation, own, store);
  // No signature means no shape, and check_argument then keeps the plain function type.
  if (!sig) return std::nullopt;
  core::FunctionShape shape;
  for (const annotations::ParamInfo& p : sig->params) {
    std::optional<ValueType> t = resolve_annotation_in_context(v.ctx, p.typ, v.generics);
    // A parameter type that cannot be lowered becomes any instead of being skipped, so the
    // parameters after it keep their positions. The returns below follow the same rule.
    shape.params.push_back(core::ShapeParam{p.name, t ? std::move(*t) : ValueType::any(), p.optional});
  }
  for (const AnnotationType& r : sig->returns) {
    std::optional<ValueType> t = resolve_annotation_in_context(v.ctx, r, v.generics);
    shape.returns.push_back(t ? std::move(*t) : ValueType::any());
  }
  shape.is_vararg = sig->is_vararg;
  return ValueType::function_sig(std::move(shape));
}

// Array-element bindings may bring intersections; the check compares against any member.
ValueType flatten_intersections(ValueType type) {
  // The members are taken as they are, so an intersection nested directly in another one is not
  // opened. Under a union the recursion below does open them: number or (A and B) ends up
  // accepting number, A or B.
  if (type.is(core::TypeKind::Intersection)) {
    return ValueType::union_of(std::vector<ValueType>(type.members().begin(), type.members().end()));
  }
  if (!type.is(core::TypeKind::Union)) return type;
  std::vector<ValueType> members;
  for (const ValueType& m : type.members()) members.push_back(flatten_intersections(m));
  return ValueType::union_of(std::move(members));
}

// E instantiated with what the other arguments bound: an argument never meets a binding it
// produced itself.
std::optional<ValueType> instantiate_expectation(const CallView& v, std::uint64_t k, ValueType e) {
  const CallBindings& b = v.bindings;
  // Without inferred names the expectation is returned untouched, even when it is a bare type
  // variable.
  if (b.inferred_names.empty()) return e;
  // Read now because e may be moved from before the result is needed.
  const bool element_bound = e.is(core::TypeKind::TypeVariable) && b.element_bound_names.contains(e.text());
  BindingMap others;
  for (const std::string& name : b.inferred_names) {
    auto bound = b.bindings.find(name);
    auto by = b.binding_arguments.find(name);
    // If T was bound by argument 0, then for k = 0 it is skipped and a parameter of type T ends
    // with no expectation. For k = 1 it is kept, and the parameter is held to the type argument 0
    // gave.
    if (bound == b.bindings.end() || (by != b.binding_arguments.end() && by->second == k)) continue;
    others.emplace(name, bound->second);
  }
  // Substitution appends records, so it runs only when there is something to put in.
  ValueType t = others.empty() ? std::move(e) : substitute_type_vars_fresh(v.ctx, e, others);
  // A type that is still a bare variable says nothing to compare with, so the expectation is
  // dropped.
  if (t.is(core::TypeKind::TypeVariable)) return std::nullopt;
  return element_bound ? flatten_intersections(std::move(t)) : t;
}

bool stored_into_by_call(const CallView& v, ExprId arg) {
  auto it = v.ctx.resolve_state.stores_into_targets.find(arg);
  if (it == v.ctx.resolve_state.stores_into_targets.end()) return false;
  const CallArgPosition at = it->second;
  // Being listed as a target is not enough: the recorded call position must also have at least one
  // stored value argument.
  return !stored_value_arguments(v.ctx, at.call, at.index).empty();
}

// The context's own classes are asked first, so they hide a store class of the same name.
std::optional<TableIndex> class_table_named(const AnalysisContext& ctx, const std::string& name) {
  if (const TableIndex* t = ctx.classes.get(name)) return *t;
  auto it = ctx.store().classes.find(std::string_view(name));
  if (it != ctx.store().classes.end()) return it->second;
  return std::nullopt;
}

// Each parameterized class the annotation names (a union member by member), with its type
// arguments lowered with the call's bindings.
std::vector<std::pair<TableIndex, std::vector<ValueType>>> expected_class_args(const CallView& v,
                                                                              const AnnotationType& annotation) {
  // Pointers into the annotation, which has to stay alive until the loop below is done.
  std::vector<const AnnotationType*> members;
  if (const auto* u = annotation.as<annotations::ty::Union>()) {
    for (const AnnotationType& m : u->members) members.push_back(&m);
  } else {
    members.push_back(&annotation);
  }
  std::vector<std::string> names;
  for (const GenericDecl& g : v.generics) names.push_back(g.name);
  std::vector<std::pair<TableIndex, std::vector<ValueType>>> out;
  for (const AnnotationType* m : members) {
    const auto* p = m->as<annotations::ty::Parameterized>();
    if (p == nullptr) continue;
    const std::optional<TableIndex> table = class_table_named(v.ctx, p->name);
    if (!table) continue;
    std::vector<ValueType> args;
    for (const AnnotationType& a : p->args) {
      std::optional<ValueType> t = lower_annotation_with_bindings(v.ctx, a, names, v.bindings.bindings);
      // A type argument that cannot be lowered becomes any, which keeps the later ones aligned
      // with the class's generic parameters.
      args.push_back(t ? std::move(*t) : ValueType::any());
    }
    out.emplace_back(*table, std::move(args));
  }
  return out;
}

// Tells whether a trailing call or vararg value could also fill later parameters. With one
// argument, offset 0 and two parameters, 0 + 0 + 1 < 2 holds; with one parameter there is nothing
// left to fill. A chosen overload rules it out.
bool may_expand(const CallView& v, std::uint64_t k) {
  if (v.chosen || k + 1 != v.in.args.size()) return false;
  const Expr& arg = v.ctx.expr(v.in.args[k]);
  const bool expands = arg.as<Expr::Call>() != nullptr || arg.as<Expr::VarargValue>() != nullptr;
  return expands && k + v.in.param_offset + 1 < v.f.args.size();
}

// Argument k meets a parameter the event registry typed from an event payload.
bool is_event_payload_argument(const CallView& v, std::uint64_t k) {
  const auto& handlers = v.ctx.calls.event_handlers;
  const auto entry = handlers.find(v.in.function);
  if (entry == handlers.end()) return false;
  const auto& positions = entry->second.payload_positions;
  // The payload positions count the function's own parameters, so the offset is added before
  // searching.
  return std::find(positions.begin(), positions.end(), k + v.in.param_offset) != positions.end();
}

// Argument k meets an unannotated parameter that inference typed, or is such a parameter's
// incoming value: either way one side of the comparison is only a guess.
bool meets_inferred_param(const CallView& v, std::uint64_t k) {
  if (v.ctx.resolve.inferred_params.empty()) return false;
  const std::uint64_t at = k + v.in.param_offset;
  // With a chosen overload the function's own parameter is not what the argument is compared with,
  // so just the argument side is tested.
  if (!v.chosen && at < v.f.args.size() && v.ctx.resolve.inferred_params.contains(v.f.args[at])) return true;
  return reads_inferred_param(v.ctx, v.in.args[k]);
}

// The check of argument k, or none when the argument is not checked at all.
std::optional<ArgumentCheck> check_argument(const CallView& v, std::uint64_t k) {
  const ExprId arg = v.in.args[k];
  // Called for its effect on the context; the result itself is not used here.
  resolve::resolve_expr(v.ctx, arg);
  ArgumentCheck check;
  check.param_name = parameter_name(v, k);
  std::optional<ValueType> e = parameter_expectation(v, k, check.optional);
  const AnnotationType* annotation = param_annotation(v, k, check.param_name);
  // This is the one case that yields no check at all, which is why the index of a check can differ
  // from the index of its argument.
  if (!v.chosen && e && annotation != nullptr && annotations::contains_backtick(*annotation)) return std::nullopt;
  // The shape has to replace the plain function type before instantiation, so that type variables
  // inside the shape receive the call's bindings too.
  if (e && e->is_plain_function() && annotation != nullptr) {
    if (std::optional<ValueType> shape = function_shape_of(v, *annotation)) e = std::move(shape);
  }
  if (e) e = instantiate_expectation(v, k, std::move(*e));
  // Such an argument still gets a record with its name, range and flags; leaving `expected` empty
  // is what marks it as not to be compared.
  const bool unchecked = (v.in.choice != nullptr && v.in.choice->tie_returns) || stored_into_by_call(v, arg) ||
                         is_event_payload_argument(v, k) || meets_inferred_param(v, k);
  if (!unchecked) check.expected = std::move(e);
  if (v.chosen) {
    const std::string* own = own_param_name(v, k + v.in.param_offset);
    // Names have to agree because an overload may order or name its parameters differently; a bare
    // match by position could report an unrelated type as the declared one.
    if (own != nullptr && *own == check.param_name) {
      check.declared = own_param_type(v.ctx, v.in.function, k + v.in.param_offset);
    }
  }
  check.argument = arg;
  // Ranges may be given for fewer arguments than the call has. Type arguments are collected only
  // for arguments with a range, and the expected ones only if the argument has some to compare.
  if (k < v.in.arg_ranges.size()) {
    check.argument_range = v.in.arg_ranges[k];
    check.argument_type_args = collect_self_type_args(v.ctx, arg);
    if (!check.argument_type_args.empty() && annotation != nullptr) {
      check.expected_class_args = expected_class_args(v, *annotation);
    }
  }
  check.may_expand = may_expand(v, k);
  return check;
}

// Looks at the type and its direct members. A keyof deeper than that is not found, and the
// expectation then goes into the record unexpanded.
bool mentions_keyof(const ValueType& t) {
  if (t.is(core::TypeKind::KeyOf)) return true;
  if (!t.is(core::TypeKind::Union) && !t.is(core::TypeKind::Intersection)) return false;
  return std::any_of(t.members().begin(), t.members().end(),
                     [](const ValueType& m) { return m.is(core::TypeKind::KeyOf); });
}

// Walks the declared generics and not the binding map, so the origins follow declaration order and
// unbound generics are absent. The argument index stays empty when no argument is known to have
// produced the binding.
std::vector<GenericBinding> generic_origins(const CallView& v) {
  std::vector<GenericBinding> out;
  const CallBindings& b = v.bindings;
  for (const GenericParam& g : v.f.generics) {
    auto bound = b.bindings.find(g.name);
    if (bound == b.bindings.end()) continue;
    GenericBinding origin{g.name, bound->second, std::nullopt, {}};
    if (auto by = b.binding_arguments.find(g.name); by != b.binding_arguments.end()) {
      origin.argument = by->second;
      if (by->second < v.in.arg_ranges.size()) origin.argument_range = v.in.arg_ranges[by->second];
    }
    out.push_back(std::move(origin));
  }
  return out;
}

}  // namespace

// Builds the record of one call in two passes, first a check per argument, then the expansion of
// keyof expectations, and stores it under call_id in place of an earlier record for that call.
void record_argument_checks(AnalysisContext& ctx, const ArgumentCheckInputs& in) {
  const core::ResolvedOverload* chosen = in.choice != nullptr && in.choice->chosen ? &*in.choice->chosen : nullptr;
  // Function records never move (chunked lists, node-based overlays, the read-only store).
  const Function& f = ctx.function(in.function);
  const CallView v{ctx,   in, f, chosen, chosen ? in.choice->self_offset : 0, generic_decls(f),
                   in.bindings ? *in.bindings : no_bindings()};

  ResolvedCall record;
  // Argument index of each stored check. If argument 1 of 3 yields no check, the checks hold
  // arguments 0 and 2 and positions is {0, 2}.
  std::vector<std::uint64_t> positions;
  for (std::uint64_t k = 0; k < in.args.size(); ++k) {
    std::optional<ArgumentCheck> check = check_argument(v, k);
    if (!check) continue;
    record.checks.push_back(std::move(*check));
    positions.push_back(k);
  }
  for (std::size_t i = 0; i < record.checks.size(); ++i) {
    std::optional<ValueType>& expected = record.checks[i].expected;
    if (!expected || !mentions_keyof(*expected)) continue;
    std::optional<TableIndex> found;
    expected = expand_keyof(ctx, std::move(*expected), in.receiver_table, v.bindings.bindings, found);
    // Keyed by argument position, not by index in the checks, so skipped arguments do not shift
    // the entry.
    if (found) record.keyof_classes[positions[i]] = *found;
  }
  record.bindings = generic_origins(v);
  record.function = in.primary;
  if (in.receiver_bindings != nullptr) record.receiver_bindings = *in.receiver_bindings;
  record.receiver_table = in.receiver_table;
  record.method_access = in.method_access;
  ctx.calls.resolved_calls[in.call_id] = std::move(record);
}

}  // namespace orvane::engine::analysis::resolve_call
