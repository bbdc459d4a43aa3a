// Event handlers: a callback whose signature passes `params<E>` takes the payload of
// the event that a string argument names; methods named by string are kept in the
// file's handler registry so that two different events leave them untyped.
#include <algorithm>

#include "engine/analysis/resolve/type_equivalence.hpp"
#include "engine/analysis/resolve/type_tests.hpp"
#include "engine/analysis/resolve_call/callback_typing.hpp"

namespace orvane::engine::analysis::resolve_call {

namespace ty = annotations::ty;

namespace {

// E of a `params<E>` annotation.
const std::string* params_generic(const AnnotationType& annotation) {
  // Accepts exactly one type argument; the text returned belongs to the annotation, so it must not
  // outlive it.
  const auto* p = annotation.as<ty::Parameterized>();
  if (!p || p->name != "params" || p->args.size() != 1) return nullptr;
  return p->args.front().simple_text();
}

// The event family that lists the event: the one E's constraint names, else the first by name.
const StoreEventPayload* find_event(const AnalysisContext& ctx, const Function& f, const std::string& generic,
                                    const std::string& event, std::string& family) {
  // The event families live in the shared store, so without one no event can be found.
  if (!ctx.shared) return nullptr;
  const auto& families = ctx.store().event_types;
  for (const GenericConstraintText& g : f.generic_constraints_raw) {
    if (g.name != generic || !g.constraint) continue;
    auto named = families.find(*g.constraint);
    // Leaves the loop rather than trying further constraints: a family that is unknown, or that
    // does not list the event, falls back to the search over all families below.
    if (named == families.end()) break;
    auto found = named->second.find(event);
    if (found == named->second.end()) break;
    family = named->first;
    return &found->second;
  }
  const StoreEventPayload* best = nullptr;
  for (const auto& [name, events] : families) {
    auto found = events.find(event);
    // Keeps the smallest family name that lists the event, whatever order the map is walked in: if
    // both `Unit` and `Game` list it, `Game` wins.
    if (found == events.end() || (best && family <= name)) continue;
    family = name;
    best = &found->second;
  }
  return best;
}

// Payloads match position by position. Types that are not equal may still match by structure, and
// two empty payloads are the same.
bool same_payload(AnalysisContext& ctx, std::span<const ValueType> a, std::span<const ValueType> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i]) && !resolve::types_structurally_compatible(ctx, a[i], b[i], 0)) return false;
  return true;
}

}  // namespace

std::optional<EventPayload> event_payload_of(AnalysisContext& ctx, const ty::Fun& signature, const EventCall& call) {
  if (!call.bindings) return std::nullopt;
  for (std::uint64_t i = 0; i < signature.params.size(); ++i) {
    // The first `...` parameter settles the result, since every path after this test returns. For
    // `fun(self, ...: params<E>)` that gives position 1.
    if (signature.params[i].name != "...") continue;
    const std::string* generic = params_generic(signature.params[i].typ);
    if (!generic) return std::nullopt;
    const Function& f = ctx.function(call.function);
    // The generic must be one the callee declares, and the binding must point at an argument this
    // call really passes; its string value is the event name.
    const bool declared = std::any_of(f.generics.begin(), f.generics.end(),
                                      [&](const GenericParam& g) { return g.name == *generic; });
    auto argument = call.bindings->binding_arguments.find(*generic);
    if (!declared || argument == call.bindings->binding_arguments.end() || argument->second >= call.args.size())
      return std::nullopt;
    auto text = ctx.string_values.find(call.args[argument->second]);
    if (text == ctx.string_values.end()) return std::nullopt;
    std::string family;
    const StoreEventPayload* payload = find_event(ctx, f, *generic, text->second, family);
    if (!payload) return std::nullopt;
    // Copied out of the store, since the next call takes the context as mutable; `payload` is not
    // read after this.
    const std::vector<annotations::EventPayloadParam> params = payload->params;
    EventPayload out;
    out.event = text->second;
    out.types = resolve::event_payload_types(ctx, family, out.event, params);
    out.position = i;
    return out;
  }
  return std::nullopt;
}

// Payload type j goes to parameter position + j: with position 1 and two types, parameters 1 and 2
// are typed. A literal belongs to one place, so the registry is not involved.
void type_literal_event_handler(AnalysisContext& ctx, FunctionIndex callback, const EventPayload& payload) {
  for (std::uint64_t j = 0; j < payload.types.size(); ++j)
    type_parameter(ctx, callback, payload.position + j, payload.types[j]);
}

// A method can be named by several calls, so the registry remembers the payload it was first typed
// with and later calls are compared against it.
void type_method_event_handler(AnalysisContext& ctx, FunctionIndex method, EventPayload payload) {
  if (method.is_global()) return;
  auto& registry = ctx.calls.event_handlers;
  auto known = registry.find(method);
  // Nothing is left to do for a method already marked ambiguous, nor for one that meets the same
  // payload again, whose types stay as they are.
  if (known != registry.end() &&
      (known->second.ambiguous || same_payload(ctx, known->second.payload, payload.types)))
    return;
  // A method with its own `self` parameter takes the payload one place later: position 0 becomes
  // 1.
  const std::uint64_t start = payload.position + (first_param_is_self(ctx, method) ? 1 : 0);
  std::vector<std::uint64_t> positions;
  for (std::uint64_t j = 0; j < payload.types.size(); ++j) {
    positions.push_back(start + j);
    // Comes before the branch on `known` because both outcomes need it: a first payload is typed
    // onto cleared parameters, a conflicting one leaves them cleared.
    untype_parameter(ctx, method, start + j);
  }
  if (known != registry.end()) {
    // A second, different payload: neither fits, so the parameters stay untyped.
    known->second.ambiguous = true;
    known->second.payload_positions = std::move(positions);
    return;
  }
  for (std::uint64_t j = 0; j < payload.types.size(); ++j) type_parameter(ctx, method, start + j, payload.types[j]);
  // The entry takes over the payload by move, so it has to be built after the typing loop, the
  // last reader of those types.
  EventHandlerEntry entry;
  entry.handler = method;
  entry.event = std::move(payload.event);
  entry.payload = std::move(payload.types);
  entry.payload_positions = std::move(positions);
  registry.insert_or_assign(method, std::move(entry));
}

}  // namespace orvane::engine::analysis::resolve_call
