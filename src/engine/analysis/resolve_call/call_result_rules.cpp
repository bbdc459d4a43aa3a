// The result rules of a resolved call, in their fixed order: a waiting generic call,
// a call returning its receiver, a constructor, builder chains, built classes, enum
// tables, return projections, then the overload, generic and general returns.
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve_call/call_frame.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"

namespace orvane::engine::analysis::resolve_call {

namespace {

// The chosen overload returns its receiver: its declared type arguments are recorded
// for the call (or the receiver's own ones carried over); the answer is the receiver.
std::optional<ValueType> receiver_returning_result(AnalysisContext& ctx, CallFrame& frame) {
  const OverloadChoice& choice = frame.choice;
  // Only the first value of a call can be the receiver, so the other positions leave this rule at
  // once, as does an overload that carries no self type argument list.
  if (!choice.chosen || frame.return_index != 0 || !choice.chosen->returns_self_type_args) return std::nullopt;
  if (!frame.receiver) return std::nullopt;
  // An untyped receiver ends the rule before anything is recorded, so the later rules still see
  // the call unchanged.
  std::optional<ValueType> r = resolve::resolve_expr(ctx, *frame.receiver);
  if (!r) return std::nullopt;
  const std::vector<core::AnnotationTypeBox>& boxes = *choice.chosen->returns_self_type_args;
  // A list that is present but empty is not the same as an absent one: absent means the rule does
  // not apply, empty means the receiver's own type arguments are carried over.
  if (!boxes.empty()) {
    std::vector<AnnotationType> declared;
    declared.reserve(boxes.size());
    for (const core::AnnotationTypeBox& box : boxes) {
      const AnnotationType* a = boxed_annotation(box);
      // A box without an annotation still takes a slot, because type arguments are matched by
      // position: with three boxes and the second one blank, the third must stay at index 2.
      declared.push_back(a ? *a : AnnotationType{});
    }
    record_returned_self_type_args(ctx, declared, frame.primary(), frame.bindings.bindings, frame.receiver,
                                   frame.call_id);
  } else {
    std::vector<ValueType> own = collect_self_type_args(ctx, *frame.receiver);
    // When the receiver has no type arguments, an entry already stored for this call is left as it
    // is.
    if (!own.empty()) ctx.call_candidate_types.insert_or_assign(frame.call_id, std::move(own));
  }
  return r;
}

// Asks in turn the overload return, the generic return and the callee's own returns. The nil
// decision is made once at the top and handed to all three, so they agree on whether the value may
// be nil.
std::optional<ValueType> general_return(AnalysisContext& ctx, CallFrame& frame) {
  const bool add_nil = core::return_only_overload_may_return_nil(frame.overloads, frame.return_index);
  const BindingMap& bindings = frame.bindings.bindings;
  const core::ResolvedOverload* chosen = frame.choice.chosen ? &*frame.choice.chosen : nullptr;
  std::optional<ValueType> r = overload_return_type(ctx, chosen, frame.return_index,
                                                    frame.callee_kind.alternatives, frame.choice.tie_returns,
                                                    add_nil, bindings);
  if (r) {
    // Return type arguments describe the first value only, and they need both bindings and a
    // written return of the chosen overload to be read from.
    if (frame.return_index == 0 && !bindings.empty() && chosen && !chosen->returns_raw.empty()) {
      if (const AnnotationType* first = boxed_annotation(chosen->returns_raw.front())) {
        record_return_type_args(ctx, frame.call_id, *first, frame.generics, bindings);
      }
    }
    return r;
  }
  CallReturnInputs in;
  in.function = frame.primary();
  in.callee = frame.callee;
  in.return_index = frame.return_index;
  in.call = frame.call_id;
  in.args = frame.args;
  in.generics = frame.generics;
  in.bindings = &bindings;
  in.add_nil = add_nil;
  in.alternatives = frame.callee_kind.alternatives;
  // The outcome has three ways out: a type is the answer, a definite "no type" ends the search,
  // and anything else goes on to the callee's returns with the same bindings.
  if (!bindings.empty()) {
    ReturnOutcome outcome = generic_return_type(ctx, frame.primary(), frame.return_index, bindings,
                                                frame.return_annotations, frame.call_id, add_nil);
    if (outcome.kind == ReturnOutcome::Kind::Type) return std::move(outcome.type);
    if (outcome.kind == ReturnOutcome::Kind::NoType) return std::nullopt;
  }
  return call_return_type(ctx, in);
}

}  // namespace

// The first rule that yields a type wins, so moving a rule changes results. Most rules fall
// through when they find nothing; a waiting call and a constructor asked for a later position stop
// with no type instead.
std::optional<ValueType> call_result(AnalysisContext& ctx, CallFrame& frame) {
  if (frame.incomplete) {
    // Resolved again once the iterations are over; the set is only added to here.
    ctx.call_state.pending_generic_calls.insert(frame.call_id);
    return std::nullopt;
  }
  if (std::optional<ValueType> r = receiver_returning_result(ctx, frame)) return r;
  if (frame.callee_kind.ctor_table) {
    // A constructor gives a single value: position 0 is the built table, position 1 and beyond
    // have no type rather than nil.
    if (frame.return_index != 0) return std::nullopt;
    return ValueType::table(*frame.callee_kind.ctor_table);
  }
  const bool first = frame.return_index == 0;
  const bool field_callee = (ctx.expr(frame.callee).as<Expr::FieldAccess>() != nullptr);
  if (first && frame.returns_self) {
    if (std::optional<ValueType> r = resolve_self_returning_call(ctx, frame.primary(), frame.args, field_callee,
                                                                 frame.receiver, frame.bindings.bindings,
                                                                 frame.call_id)) {
      return r;
    }
  }
  if (first && frame.returns_built) {
    if (std::optional<ValueType> r = built_class_result(ctx, frame.primary(), frame.callee)) return r;
  }
  if (first && frame.returns_enum) {
    if (std::optional<ValueType> r = enum_table_result(ctx, frame.call_id, frame.args, frame.arg_ranges)) return r;
  }
  // Projections are consulted only when no overload was chosen; a chosen overload answers through
  // the general return.
  if (!frame.choice.chosen && frame.has_projections) {
    if (std::optional<ValueType> r =
            projection_result(ctx, frame.primary(), frame.primary(), frame.call_id, frame.callee, frame.args,
                              frame.return_index, frame.param_offset, frame.bindings)) {
      return r;
    }
  }
  return general_return(ctx, frame);
}

}  // namespace orvane::engine::analysis::resolve_call
