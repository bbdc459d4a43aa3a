// The two passes of contextual typing: function arguments typed from the annotations
// of the parameters they meet, then from the chosen overload with the call's bindings.
#include <algorithm>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve_call/callback_typing.hpp"
#include "engine/analysis/resolve_call/parameter_versions.hpp"

namespace orvane::engine::analysis::resolve_call {

using core::TypeKind;

namespace {

// Function literals with a global index are left out because the callers write types into the
// record they get back.
std::optional<FunctionIndex> own_literal(const AnalysisContext& ctx, ExprId arg) {
  const auto* literal = ctx.expr(arg).as<Expr::FunctionLiteral>();
  if (!literal || literal->function.is_global()) return std::nullopt;
  return literal->function;
}

// An empty name fills the slot of a parameter that has no annotation, so an index within the list
// does not yet prove that there is one.
bool is_unannotated(const AnnotationType& a) {
  const std::string* text = a.simple_text();
  return text && text->empty();
}

bool first_param_named_self(const core::ResolvedOverload& o) { return !o.params.empty() && o.params[0].name == "self"; }

// The class whose fields a key-of parameter at `j` of some overload lists.
std::optional<TableIndex> keyof_class_at(AnalysisContext& ctx, std::span<const core::ResolvedOverload> overloads,
                                         std::uint64_t j, const BindingMap& receiver_bindings) {
  for (const core::ResolvedOverload& o : overloads) {
    // An overload that lists self holds its parameters one place further on: j = 1 reads params[2]
    // there and params[1] in an overload without self.
    const std::uint64_t pi = j + (first_param_named_self(o) ? 1 : 0);
    if (pi >= o.params.size() || !o.params[pi].typ) continue;
    if (std::optional<TableIndex> k = keyof_class(ctx, *o.params[pi].typ, std::nullopt, receiver_bindings)) return k;
  }
  return std::nullopt;
}

// The own method a string argument names on the class.
std::optional<FunctionIndex> named_method(AnalysisContext& ctx, TableIndex cls, ExprId arg) {
  auto text = ctx.string_values.find(arg);
  if (text == ctx.string_values.end()) return std::nullopt;
  const FieldInfo* field = find_field(ctx, cls, text->second);
  if (!field) return std::nullopt;
  std::optional<ValueType> value = field->ty;
  if (!value) {
    // The expression id is copied out first, because `field` points to a record and `resolve_expr`
    // works on the mutable context.
    const ExprId source = field->value_expr;
    value = resolve::resolve_expr(ctx, source);
  }
  if (!value || !value->is(TypeKind::Function) || !value->function_index()) return std::nullopt;
  if (value->function_index()->is_global()) return std::nullopt;
  return value->function_index();
}

void type_events(AnalysisContext& ctx, FunctionIndex callback, bool by_name, const AnnotationType& annotation,
                 const EventCall& call) {
  const annotations::ty::Fun* sig = annotation_to_signature(ctx, annotation);
  if (!sig) return;
  // Copied because the signature may belong to a named alias held by the context, which
  // `event_payload_of` receives as mutable.
  const annotations::ty::Fun copy = *sig;
  std::optional<EventPayload> payload = event_payload_of(ctx, copy, call);
  if (!payload) return;
  if (by_name) {
    type_method_event_handler(ctx, callback, std::move(*payload));
  } else {
    type_literal_event_handler(ctx, callback, *payload);
  }
}

}  // namespace

void type_callback_arguments_from_annotations(AnalysisContext& ctx, FunctionIndex function,
                                              std::span<const ExprId> args, std::uint64_t param_offset,
                                              const BindingMap& receiver_bindings, const CallBindings* bindings) {
  const Function& f = ctx.function(function);
  // Annotations and overloads are copied because the loop below writes into function records while
  // it still reads these lists.
  const std::vector<AnnotationType> annotations = f.param_annotations;
  const std::vector<core::ResolvedOverload> overloads = f.overloads;
  CallbackScope scope;
  // `scope` only points to the caller's bindings. Names bound by the receiver that the function
  // does not declare itself are added below without a constraint, so that a callback annotation
  // can mention the class's type parameters.
  scope.receiver_bindings = &receiver_bindings;
  for (const GenericConstraintText& g : f.generic_constraints_raw) scope.generics.push_back({g.name, g.constraint});
  for (const auto& [name, _] : receiver_bindings)
    if (std::none_of(scope.generics.begin(), scope.generics.end(),
                     [&, &name = name](const annotations::GenericDecl& d) { return d.name == name; }))
      scope.generics.push_back({name, std::nullopt});
  const EventCall call{function, args, bindings};
  for (std::uint64_t k = 0; k < args.size(); ++k) {
    const std::uint64_t j = k + param_offset;
    const bool annotated = j < annotations.size() && !is_unannotated(annotations[j]);
    if (std::optional<FunctionIndex> g = own_literal(ctx, args[k])) {
      // A literal is done with here even when its parameter has no annotation; it is never tried
      // as a method name.
      if (!annotated) continue;
      type_callback_from_annotation(ctx, *g, 0, annotations[j], scope);
      // Runs after the annotation has been applied. The payload fills only parameters that are
      // still untyped, so types the annotation gave stay.
      type_events(ctx, *g, false, annotations[j], call);
      continue;
    }
    if (!annotated) continue;
    // A string argument counts as a method name only where some overload has a key-of type at this
    // position. Other strings are left alone.
    const std::optional<TableIndex> cls = keyof_class_at(ctx, overloads, j, receiver_bindings);
    if (!cls) continue;
    const std::optional<FunctionIndex> m = named_method(ctx, *cls, args[k]);
    if (!m) continue;
    // The annotation does not list the method's self. For a method (self, event) passed where
    // `fun(event)` is expected, shift 1 lets the annotation's parameter 0 type the method's
    // parameter 1.
    type_callback_from_annotation(ctx, *m, first_param_is_self(ctx, *m) ? 1 : 0, annotations[j], scope);
    type_events(ctx, *m, true, annotations[j], call);
  }
}

void type_callback_arguments_from_overload(AnalysisContext& ctx, const core::ResolvedOverload& chosen,
                                           std::uint64_t self_offset, std::span<const ExprId> args,
                                           const BindingMap& bindings, const std::optional<ValueType>& receiver) {
  const std::vector<core::ResolvedOverloadParam> params = chosen.params;
  for (std::uint64_t k = 0; k < args.size(); ++k) {
    const std::uint64_t pi = k + self_offset;
    if (pi >= params.size() || !params[pi].typ) continue;
    const std::optional<FunctionIndex> g = own_literal(ctx, args[k]);
    if (!g) continue;
    // Substitution comes before the kind check, so a parameter declared as a bare variable also
    // counts when the call bound that variable to a function.
    const ValueType t = substitute_type_vars_fresh(ctx, *params[pi].typ, bindings);
    if (!t.is(TypeKind::Function) || !t.function_index()) continue;
    const FunctionIndex h = *t.function_index();
    // A copy, because the literal's record is changed below while this one is still being read.
    const Function source = ctx.function(h);
    for (std::uint64_t i = 0; i < source.args.size(); ++i) {
      // Keeps what the annotation pass or an earlier resolution stored. It also skips positions
      // the literal does not have, since a missing version counts as typed.
      if (!parameter_untyped(ctx, *g, i)) continue;
      const std::optional<ValueType> declared = parameter_type(ctx, h, i);
      // The receiver goes before the declared type for parameter 0 if the literal names it self or
      // if the two types are equal modulo inheritance. The callback then sees the actual
      // receiver's type, not the one the overload declares.
      if (i == 0 && receiver &&
          (first_param_is_self(ctx, *g) || (declared && types_equal_modulo_inheritance(ctx, *receiver, *declared)))) {
        type_parameter(ctx, *g, 0, *receiver);
      } else if (declared) {
        type_parameter(ctx, *g, i, *declared);
      }
    }
    Function& target = ctx.function_mut(*g);
    if (!target.event_params) target.event_params = source.event_params;
    // Bounded by the literal's own parameters: three source annotations and a literal with two
    // parameters give two. Only empty slots are filled, so annotations written on the literal
    // itself stay.
    const std::size_t shared = std::min(source.param_annotations.size(), target.args.size());
    if (target.param_annotations.size() < shared) target.param_annotations.resize(shared);
    for (std::size_t i = 0; i < shared; ++i)
      if (is_unannotated(target.param_annotations[i])) target.param_annotations[i] = source.param_annotations[i];
    if (!target.vararg_annotation) target.vararg_annotation = source.vararg_annotation;
  }
}

}  // namespace orvane::engine::analysis::resolve_call
