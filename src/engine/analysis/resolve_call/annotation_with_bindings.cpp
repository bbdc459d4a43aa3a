// Lowers an annotation with a callee's generic names in scope and instantiates it
// with a call's bindings, member by member so one bad member does not spoil the rest.
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::resolve_call {

namespace {

namespace ty = annotations::ty;

// Turns an annotation into a value type by recursion: unions, intersections and non-nil wrappers
// are taken apart here, while other forms go to the annotation service and then have their type
// variables replaced from the call's bindings. lower and lower_step call each other, so one has to
// be declared ahead. An empty optional travels up as "could not be lowered", and the member lists
// absorb it.
std::optional<ValueType> lower_step(AnalysisContext& ctx, const AnnotationType& annotation,
                                    std::span<const annotations::GenericDecl> generics, const BindingMap& bindings);

// The recursion comes back through here and not straight to lower_step, so that each nested level
// runs under grow_stack.
std::optional<ValueType> lower(AnalysisContext& ctx, const AnnotationType& annotation,
                               std::span<const annotations::GenericDecl> generics, const BindingMap& bindings) {
  return platform::grow_stack([&] { return lower_step(ctx, annotation, generics, bindings); });
}

std::vector<ValueType> lower_members(AnalysisContext& ctx, const std::vector<AnnotationType>& members,
                                     std::span<const annotations::GenericDecl> generics, const BindingMap& bindings) {
  std::vector<ValueType> out;
  out.reserve(members.size());
  for (const AnnotationType& m : members) {
    // A member that fails is left out: with three members and one failure, the caller builds its
    // type from the other two.
    if (std::optional<ValueType> t = lower(ctx, m, generics, bindings)) out.push_back(std::move(*t));
  }
  return out;
}

std::optional<ValueType> lower_step(AnalysisContext& ctx, const AnnotationType& annotation,
                                    std::span<const annotations::GenericDecl> generics, const BindingMap& bindings) {
  if (const auto* u = annotation.as<ty::Union>()) {
    std::vector<ValueType> members = lower_members(ctx, u->members, generics, bindings);
    if (members.empty()) return std::nullopt;
    // A single survivor is returned bare, without a union around it.
    if (members.size() == 1) return std::move(members.front());
    return ValueType::union_of(std::move(members));
  }
  if (const auto* i = annotation.as<ty::Intersection>()) {
    std::vector<ValueType> members = lower_members(ctx, i->members, generics, bindings);
    if (members.empty()) return std::nullopt;
    if (members.size() == 1) return std::move(members.front());
    return ValueType::intersection(std::move(members));
  }
  if (const auto* n = annotation.as<ty::NonNil>()) {
    std::optional<ValueType> inner = lower(ctx, *n->inner, generics, bindings);
    if (!inner) return std::nullopt;
    // Taking nil away from plain nil leaves nothing, which is expressed as a union of no members.
    if (inner->is(core::TypeKind::Nil)) return ValueType::union_of({});
    if (inner->is(core::TypeKind::Union)) {
      std::vector<ValueType> rest;
      for (const ValueType& m : inner->members()) {
        if (!m.is(core::TypeKind::Nil)) rest.push_back(m);
      }
      return ValueType::union_of(std::move(rest));
    }
    return inner;
  }
  std::optional<ValueType> lowered = ctx.services->annotation_to_value_type(ctx, annotation, generics);
  if (!lowered) return std::nullopt;
  // Substitution has to follow lowering, because the bindings replace type variables inside a
  // finished value type.
  return substitute_type_vars_fresh(ctx, *lowered, bindings);
}

}  // namespace

std::optional<ValueType> lower_annotation_with_bindings(AnalysisContext& ctx, const AnnotationType& annotation,
                                                        std::span<const std::string> generics,
                                                        const BindingMap& bindings) {
  std::vector<annotations::GenericDecl> decls;
  decls.reserve(generics.size());
  // Just the names are known here, so the optional part of each declaration stays empty.
  for (const std::string& name : generics) decls.push_back({name, std::nullopt});
  return lower(ctx, annotation, decls, bindings);
}

}  // namespace orvane::engine::analysis::resolve_call
