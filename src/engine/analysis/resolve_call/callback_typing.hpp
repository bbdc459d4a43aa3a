// Writes types into the records of own functions passed as arguments (callbacks):
// their untyped parameters and still empty return annotations. Shared by the two
// passes of contextual typing and by the typing of event handlers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"

namespace orvane::engine::analysis::resolve_call {

// The function annotation a parameter annotation stands for: a `fun(...)` directly,
// under a non-nil mark, as the first such union member, or as a named function alias.
const annotations::ty::Fun* annotation_to_signature(const AnalysisContext& ctx, const AnnotationType& annotation);

// The function's first parameter is named "self" (a method passed by name gets its receiver implicitly).
bool first_param_is_self(const AnalysisContext& ctx, FunctionIndex function);
// Parameter i of the callback has no stored type yet (a missing version counts as typed).
bool parameter_untyped(const AnalysisContext& ctx, FunctionIndex callback, std::uint64_t i);
// Gives parameter i the type when it is untyped.
void type_parameter(AnalysisContext& ctx, FunctionIndex callback, std::uint64_t i, const ValueType& type);
// Forgets the stored type of parameter i.
void untype_parameter(AnalysisContext& ctx, FunctionIndex callback, std::uint64_t i);

// What the lowering of a callback annotation needs: the callee's generics with the
// receiver's bindings in scope.
struct CallbackScope {
  std::vector<annotations::GenericDecl> generics;
  const BindingMap* receiver_bindings = nullptr;
};
// Lowers one annotation in the scope, with the receiver's bindings substituted.
std::optional<ValueType> lower_in_scope(AnalysisContext& ctx, const AnnotationType& annotation,
                                        const CallbackScope& scope);

// Types the callback from the annotation of the parameter it is passed to; its
// parameter i + shift meets the annotation's parameter i (shift 1 skips a method's self).
// Only the file's own functions are typed; a parameter only while it is untyped, the returns
// only while the callback declares none, so what an earlier resolution gave stays.
void type_callback_from_annotation(AnalysisContext& ctx, FunctionIndex callback, std::uint64_t shift,
                                   const AnnotationType& annotation, const CallbackScope& scope);

// What an event registration needs to know of the call.
struct EventCall {
  FunctionIndex function;  // the callee
  std::span<const ExprId> args;
  const CallBindings* bindings = nullptr;
};
// An event a callback handles: its name, its payload types, and the index of the
// signature's "..." parameter from which the payload is passed.
struct EventPayload {
  std::string event;
  std::vector<ValueType> types;
  std::uint64_t position = 0;
};
// The event that the callback's signature (a "..." parameter annotated `params<E>`)
// names through the string argument that bound E; none otherwise.
std::optional<EventPayload> event_payload_of(AnalysisContext& ctx, const annotations::ty::Fun& signature,
                                             const EventCall& call);
// A literal callback: its parameters from the payload position on take the payload where untyped.
void type_literal_event_handler(AnalysisContext& ctx, FunctionIndex callback, const EventPayload& payload);
// A method named by string: typed once per payload; two different payloads make it
// ambiguous and leave its payload parameters untyped. A first parameter named "self"
// shifts the positions by one.
void type_method_event_handler(AnalysisContext& ctx, FunctionIndex method, EventPayload payload);

}  // namespace orvane::engine::analysis::resolve_call
