// Callback records typed from the annotation of the parameter they are passed to.
#include "engine/analysis/resolve_call/callback_typing.hpp"

#include "engine/analysis/call_queries.hpp"
#include "engine/analysis/resolve_call/parameter_versions.hpp"

namespace orvane::engine::analysis::resolve_call {

namespace ty = annotations::ty;
using core::TypeKind;

// Finds the function type written in an annotation: directly, as the first function member of a
// union, or through an alias name, after peeling non-nil wrappers. The pointer leads into the
// annotation or the alias map, so a caller that changes the context must copy the signature first.
const ty::Fun* annotation_to_signature(const AnalysisContext& ctx, const AnnotationType& written) {
  const AnnotationType* at = &written;
  while (const auto* non_nil = at->as<ty::NonNil>()) at = &*non_nil->inner;
  const AnnotationType& annotation = *at;
  if (const auto* fun = annotation.as<ty::Fun>()) return fun;
  if (const auto* u = annotation.as<ty::Union>()) {
    // Only direct members count; an alias name or a wrapped function inside the union is not
    // followed.
    for (const AnnotationType& m : u->members)
      if (const auto* fun = m.as<ty::Fun>()) return fun;
    return nullptr;
  }
  if (const std::string* name = annotation.simple_text()) {
    auto alias = ctx.alias_fun_types.find(*name);
    if (alias != ctx.alias_fun_types.end()) return alias->second.as<ty::Fun>();
  }
  return nullptr;
}

bool first_param_is_self(const AnalysisContext& ctx, FunctionIndex function) {
  const Function& f = ctx.function(function);
  if (f.args.empty()) return false;
  const std::string* name = ctx.symbol(f.args.front()).name.text();
  return name && *name == "self";
}

// False covers more than "already typed": a parameter that does not exist or has no such version
// gives false too.
bool parameter_untyped(const AnalysisContext& ctx, FunctionIndex callback, std::uint64_t i) {
  const std::optional<VersionKey> key = parameter_version(ctx, callback, i);
  if (!key) return false;
  const Symbol& symbol = ctx.symbol(key->first);
  return key->second < symbol.versions.size() && !symbol.versions[key->second].resolved;
}

// Fills a gap but never replaces a type, so the first type given to a parameter stands until
// untype_parameter clears it.
void type_parameter(AnalysisContext& ctx, FunctionIndex callback, std::uint64_t i, const ValueType& type) {
  if (!parameter_untyped(ctx, callback, i)) return;
  // The key is known to exist here, because parameter_untyped gives true only after finding it.
  const VersionKey key = *parameter_version(ctx, callback, i);
  if (key.first.is_global()) return;
  ctx.symbol_mut(key.first).versions[key.second].resolved = type;
}

// Clears the type whatever set it, after which type_parameter can write to the parameter again.
// Global symbols are left alone, as they are there.
void untype_parameter(AnalysisContext& ctx, FunctionIndex callback, std::uint64_t i) {
  const std::optional<VersionKey> key = parameter_version(ctx, callback, i);
  if (!key || key->first.is_global()) return;
  Symbol& symbol = ctx.symbol_mut(key->first);
  if (key->second < symbol.versions.size()) symbol.versions[key->second].resolved.reset();
}

std::optional<ValueType> lower_in_scope(AnalysisContext& ctx, const AnnotationType& annotation,
                                        const CallbackScope& scope) {
  std::optional<ValueType> lowered = resolve_annotated_call_return(ctx, annotation, scope.generics, nullptr);
  // The scope's generics are handled by the lowering; the receiver's bindings are needed only if a
  // type variable is still left in the result.
  if (lowered && scope.receiver_bindings && !scope.receiver_bindings->empty() && lowered->contains_type_variable())
    lowered = substitute_type_vars_fresh(ctx, *lowered, *scope.receiver_bindings);
  return lowered;
}

namespace {

bool is_variadic_param(const annotations::ParamInfo& p) { return p.name == "..."; }

void type_from_signature(AnalysisContext& ctx, FunctionIndex callback, std::uint64_t shift, const ty::Fun& sig,
                         const CallbackScope& scope) {
  for (std::uint64_t i = 0; i < sig.params.size(); ++i) {
    if (is_variadic_param(sig.params[i])) break;  // the variadic values are typed as event payloads
    // Shift skips leading callback parameters: with shift 1, signature parameter 0 types callback
    // parameter 1. The test comes before the lowering so that no work is done for a parameter that
    // cannot take the type.
    if (!parameter_untyped(ctx, callback, i + shift)) continue;
    std::optional<ValueType> t = lower_in_scope(ctx, sig.params[i].typ, scope);
    if (!t) continue;
    // An optional parameter may be left out by the code that invokes the callback, so its body
    // must also expect nil.
    if (sig.params[i].optional) t = ValueType::union_pair(std::move(*t), ValueType::nil());
    type_parameter(ctx, callback, i + shift, *t);
  }
  // Returns annotated on the callback itself win over the signature, although its parameters have
  // been typed by now.
  if (!ctx.function(callback).return_annotations.empty()) return;
  std::vector<ValueType> returns;
  for (const AnnotationType& r : sig.returns)
    if (std::optional<ValueType> t = lower_in_scope(ctx, r, scope)) returns.push_back(std::move(*t));
  // Fetched only after the returns are lowered, since lowering may change the context and a
  // reference taken earlier might not survive it.
  Function& g = ctx.function_mut(callback);
  // A signature with no returns marks the callback as void. One whose returns all fail to lower is
  // a different case and leaves the callback's returns untouched.
  if (sig.returns.empty()) {
    g.explicit_void_return = true;
    return;
  }
  if (returns.empty()) return;
  g.return_annotations = std::move(returns);
  g.has_vararg_return = sig.returns.back().as<ty::VarArgs>() != nullptr;
}

// The annotation lowers to a function: the callback takes its parameter and return types.
void type_from_lowered(AnalysisContext& ctx, FunctionIndex callback, std::uint64_t shift, const ValueType& lowered) {
  std::optional<FunctionIndex> h;
  if (lowered.is(TypeKind::Function)) {
    h = lowered.function_index();
  } else if (lowered.is(TypeKind::Union)) {
    for (const ValueType& m : lowered.members())
      if (m.is(TypeKind::Function) && m.function_index()) {
        h = m.function_index();
        break;
      }
  }
  // A lowered type without an indexed function, such as a plain table, gives the callback nothing.
  if (!h) return;
  const std::uint64_t count = ctx.function(*h).args.size();
  // A source parameter without a type is skipped and the next one keeps its own index, so the
  // positions stay aligned.
  for (std::uint64_t i = 0; i < count; ++i)
    if (std::optional<ValueType> t = parameter_type(ctx, *h, i)) type_parameter(ctx, callback, i + shift, *t);
  if (!ctx.function(callback).return_annotations.empty()) return;
  // Copied, so that no reference to the source function is held while the callback is being
  // changed.
  const Function source = ctx.function(*h);
  Function& g = ctx.function_mut(callback);
  if (source.return_annotations.empty()) {
    g.explicit_void_return = true;
    return;
  }
  g.return_annotations = source.return_annotations;
  g.has_vararg_return = source.has_vararg_return;
}

}  // namespace

void type_callback_from_annotation(AnalysisContext& ctx, FunctionIndex callback, std::uint64_t shift,
                                   const AnnotationType& annotation, const CallbackScope& scope) {
  if (callback.is_global()) return;
  // The written signature is preferred because it still tells optional and variadic parameters
  // apart; the lowered type is used only when no signature is found.
  if (const ty::Fun* sig = annotation_to_signature(ctx, annotation)) {
    const ty::Fun copy = *sig;  // lowering may add aliases
    type_from_signature(ctx, callback, shift, copy, scope);
    return;
  }
  if (std::optional<ValueType> lowered = lower_in_scope(ctx, annotation, scope))
    type_from_lowered(ctx, callback, shift, *lowered);
}

}  // namespace orvane::engine::analysis::resolve_call
