// The return type of a generic call from the callee's own return annotations: a
// backtick name, an indexed access into a bound class, or the substituted return.
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/annotation_lowering.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/generic_arguments.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/resolve_call/return_helpers.hpp"
#include "engine/analysis/type_key_text.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::resolve_call {

namespace ty = annotations::ty;
using core::TypeKind;

namespace {

// Carries the constraints along, unlike the scope built in record_return_type_args.
std::vector<annotations::GenericDecl> generic_scope(std::span<const GenericConstraintText> generics) {
  std::vector<annotations::GenericDecl> scope;
  scope.reserve(generics.size());
  for (const GenericConstraintText& g : generics) scope.push_back(annotations::GenericDecl{g.name, g.constraint});
  return scope;
}

// A return written as a backtick name gives the name of the bound type as a string literal: with T
// bound to a class `Player`, the result is "Player". An unbound T, or a type with no simple name,
// gives nothing and the caller goes on to its next form.
std::optional<ValueType> backtick_return(AnalysisContext& ctx, const AnnotationType& raw, const BindingMap& bindings) {
  const auto* backtick = raw.as<ty::Backtick>();
  if (!backtick || bindings.empty()) return std::nullopt;
  const std::string* name = backtick->inner->simple_text();
  if (!name) return std::nullopt;
  auto bound = bindings.find(*name);
  if (bound == bindings.end()) return std::nullopt;
  std::optional<std::string> type_name = simple_type_name(ctx, bound->second);
  if (!type_name) return std::nullopt;
  return ValueType::string_literal(std::move(*type_name));
}

// Handles a return such as `T[K]`. With T bound to a class and K to "hp", the result is the type
// of the field `hp`; with K bound to "hp" | "name", it is the union of both field types.
std::optional<ValueType> indexed_return(AnalysisContext& ctx, const ty::IndexedAccess& access,
                                        std::span<const GenericConstraintText> generics, const BindingMap& bindings) {
  if (bindings.empty()) return std::nullopt;
  auto bound = bindings.find(access.name);
  if (bound == bindings.end()) return std::nullopt;
  const std::optional<TableIndex> table = bound->second.table_index();
  if (!table || !bound->second.is(TypeKind::Table)) return std::nullopt;
  const std::vector<annotations::GenericDecl> scope = generic_scope(generics);
  std::optional<ValueType> lowered = annotation_to_value_type(ctx, *access.key, scope);
  // A key that cannot be lowered becomes Any, which is neither a string nor a union, so the
  // function ends without a type.
  const ValueType key = lowered ? substitute_type_vars_fresh(ctx, *lowered, bindings) : ValueType::any();
  if (const std::string* text = key.string_text()) return table_field_type(ctx, *table, *text);
  if (!key.is(TypeKind::Union)) return std::nullopt;
  std::vector<ValueType> types;
  for (const ValueType& member : key.members()) {
    const std::string* text = member.string_text();
    // Union members that are not strings, and names the table has no field for, are passed over;
    // the call fails only if no member yields a type.
    if (!text) continue;
    if (std::optional<ValueType> field = table_field_type(ctx, *table, *text)) types.push_back(std::move(*field));
  }
  if (types.empty()) return std::nullopt;
  return ValueType::union_of(std::move(types));
}

// An intersection counts as soon as one direct member is a table with an id; deeper nesting is not
// searched.
bool names_a_table(const ValueType& type) {
  if (type.is(TypeKind::Table)) return type.table_index().has_value();
  if (!type.is(TypeKind::Intersection)) return false;
  for (const ValueType& member : type.members())
    if (member.is(TypeKind::Table) && member.table_index()) return true;
  return false;
}

bool mentions_any(const ValueType& type, std::span<const std::string> names) {
  for (const std::string& name : names)
    if (type.mentions_type_variable(name)) return true;
  return false;
}

// Declared ahead because the two functions call each other: the wrapper guards the stack at every
// level, and this one looks at a single annotation.
bool names_backtick_generic_here(const AnnotationType& type, const std::string& name);

// `name` written as a backtick generic, also inside a union or a non-nil annotation.
bool names_backtick_generic(const AnnotationType& type, const std::string& name) {
  return platform::grow_stack([&] { return names_backtick_generic_here(type, name); });
}

bool names_backtick_generic_here(const AnnotationType& type, const std::string& name) {
  if (const auto* tick = type.as<ty::Backtick>()) return tick->inner->is_simple(name);
  if (const auto* either = type.as<ty::Union>()) {
    for (const AnnotationType& member : either->members)
      if (names_backtick_generic(member, name)) return true;
    return false;
  }
  if (const auto* non_nil = type.as<ty::NonNil>()) return names_backtick_generic(*non_nil->inner, name);
  return false;
}

// A declared union one of whose generics the call binds, through a class name given as a
// string (`table|T` with a `T` parameter), to a table with an id: that class is what the
// call returns, so the plain `table` beside it, into which the union would fold it, and the
// members of generics the call leaves unbound (an optional template not passed) give way
// to it. A generic bound from a value keeps the union: `table` may be another table there.
ValueType bound_table_members(const ValueType& declared, const BindingMap& bindings,
                              std::span<const std::string> unbound, std::span<const std::string> named_by_string) {
  // Without bindings no member can be a bound class, so the declared union is kept as it is.
  if (!declared.is(TypeKind::Union) || bindings.empty()) return declared;
  bool bound_table = false;
  for (const ValueType& member : declared.members()) {
    // Once a member qualifies the rest are skipped, so a later generic cannot reset the flag. A
    // member bound to a table from a value leaves it false and the search goes on.
    if (bound_table || !member.is(TypeKind::TypeVariable)) continue;
    const auto bound = bindings.find(member.text());
    if (bound == bindings.end() || !names_a_table(bound->second)) continue;
    bound_table = std::find(named_by_string.begin(), named_by_string.end(), bound->first) != named_by_string.end();
  }
  if (!bound_table) return declared;
  std::vector<ValueType> kept;
  kept.reserve(declared.members().size());
  // For `table | T | U` with T bound by a class name and U unbound, T alone remains. The list
  // cannot end up empty, since the qualifying member is a type variable that is bound and so
  // passes both tests.
  for (const ValueType& member : declared.members())
    if (!member.is_plain_table() && !mentions_any(member, unbound)) kept.push_back(member);
  return ValueType::union_of(std::move(kept));
}

}  // namespace

// Tries three forms in order: a backtick name, an indexed access, then the declared return with
// the bindings substituted. The first two need the raw annotation and fall through when they give
// no type. Not handled means that this function has no answer, while no type means that the answer
// is not settled yet.
ReturnOutcome generic_return_type(AnalysisContext& ctx, FunctionIndex function, std::uint64_t return_index,
                                  const BindingMap& bindings, std::span<const ValueType> returns, ExprId call,
                                  bool add_nil) {
  // Copies: lowering and substitution append records.
  std::optional<AnnotationType> raw;
  std::optional<AnnotationType> first_raw;
  std::vector<GenericConstraintText> generics;
  // The generics a backtick parameter binds from a class name given as a string.
  std::vector<std::string> named_by_string;
  {
    const Function& f = ctx.function(function);
    if (return_index < f.return_annotations_raw.size()) raw = f.return_annotations_raw[return_index];
    if (!f.return_annotations_raw.empty()) first_raw = f.return_annotations_raw.front();
    generics = f.generic_constraints_raw;
    // The list matters only to bound_table_members, which returns early when there are no
    // bindings.
    if (!bindings.empty()) {
      for (const GenericConstraintText& g : generics) {
        for (const AnnotationType& param : f.param_annotations) {
          if (!names_backtick_generic(param, g.name)) continue;
          named_by_string.push_back(g.name);
          // One matching parameter is enough, so a generic is listed once even if several
          // parameters use it.
          break;
        }
      }
    }
  }
  if (raw) {
    if (std::optional<ValueType> named = backtick_return(ctx, *raw, bindings)) return ReturnOutcome::of(std::move(*named));
    if (const auto* access = raw->as<ty::IndexedAccess>()) {
      if (std::optional<ValueType> field = indexed_return(ctx, *access, generics, bindings))
        return ReturnOutcome::of(std::move(*field));
    }
  }
  if (return_index >= returns.size()) return ReturnOutcome::not_handled();
  std::vector<std::string> unbound;
  for (const GenericConstraintText& g : generics)
    if (!bindings.contains(g.name)) unbound.push_back(g.name);
  // A return projection still unsettled gives no type for this pass; the next iteration asks again.
  ctx.call_state.return_projection_pending = false;
  // Has to come before the substitution, while a generic is still a type variable that can be
  // looked up by name.
  const ValueType declared = bound_table_members(returns[return_index], bindings, unbound, named_by_string);
  ValueType type = substitute_type_vars_fresh(ctx, declared, bindings);
  // The flag is shared through the context: it is cleared before the substitution so that an older
  // request is not mistaken for this one, and cleared again here so that it does not leak to the
  // next call.
  if (ctx.call_state.return_projection_pending) {
    ctx.call_state.return_projection_pending = false;
    return ReturnOutcome::no_type();
  }
  bool mentions_unbound = false;
  // Checked on the substituted type, because a binding can itself bring in a variable, and
  // bound_table_members may already have dropped an unbound one.
  for (const std::string& name : unbound) mentions_unbound = mentions_unbound || type.mentions_type_variable(name);
  if (mentions_unbound) {
    std::optional<ValueType> stripped = strip_unbound_type_vars(type, unbound);
    if (!stripped) return ReturnOutcome::not_handled();
    type = std::move(*stripped);
  }
  // The type arguments are kept per call, so they are taken from the first return alone; further
  // returns of the same call would overwrite them.
  if (return_index == 0 && first_raw) {
    std::vector<GenericParam> params;
    params.reserve(generics.size());
    for (const GenericConstraintText& g : generics) params.push_back(GenericParam{g.name, std::nullopt});
    record_return_type_args(ctx, call, *first_raw, params, bindings);
  }
  return ReturnOutcome::of(add_nil ? widen_with_nil(std::move(type)) : std::move(type));
}

// The declared type wins over the value. A missing field gives nothing, which indexed_return uses
// to skip a union member.
std::optional<ValueType> table_field_type(AnalysisContext& ctx, TableIndex table, std::string_view name) {
  const FieldInfo* field = find_field(ctx, table, name);
  if (!field) return std::nullopt;
  if (field->ty) return field->ty;
  // The id is copied out first because resolving takes the context as mutable; `field` is not
  // touched after this line.
  const ExprId value = field->value_expr;
  return resolve::resolve_expr(ctx, value);
}

// Removes unbound variables only where the rest still stands without them, which is inside an
// intersection: `Foo | (Bar & T)` becomes `Foo | Bar`. For `Foo | T` the result is empty, as the
// member T alone leaves nothing, and one failed member fails the whole union.
std::optional<ValueType> strip_unbound_type_vars(const ValueType& type, std::span<const std::string> names) {
  if (type.is(TypeKind::Union)) {
    std::vector<ValueType> stripped;
    stripped.reserve(type.members().size());
    for (const ValueType& member : type.members()) {
      std::optional<ValueType> kept = platform::grow_stack([&] { return strip_unbound_type_vars(member, names); });
      if (!kept) return std::nullopt;
      stripped.push_back(std::move(*kept));
    }
    return ValueType::union_of(std::move(stripped));
  }
  if (type.is(TypeKind::Intersection)) {
    std::vector<ValueType> kept;
    for (const ValueType& member : type.members()) {
      if (member.is(TypeKind::TypeVariable)) {
        bool unbound = false;
        for (const std::string& name : names) unbound = unbound || member.text() == name;
        // A bare unbound variable is dropped, whereas a member that mentions one deeper inside
        // cannot be cut and makes the whole type fail.
        if (unbound) continue;
      }
      if (mentions_any(member, names)) return std::nullopt;
      kept.push_back(member);
    }
    if (kept.empty()) return std::nullopt;
    // A single remaining member stands for itself: `T & Foo` with T unbound gives `Foo`, not an
    // intersection of one.
    if (kept.size() == 1) return std::move(kept.front());
    return ValueType::intersection(std::move(kept));
  }
  if (mentions_any(type, names)) return std::nullopt;
  return type;
}

// For a return `Box<T>` with T bound to number, the entry for the call is [number]. An annotation
// without type arguments leaves an earlier entry untouched.
void record_return_type_args(AnalysisContext& ctx, ExprId call, const AnnotationType& annotation,
                             std::span<const GenericParam> generics, const BindingMap& bindings) {
  std::optional<std::vector<AnnotationType>> args = generic_type_arguments(ctx, annotation, ctx.prefer_stub_types);
  if (!args || args->empty()) return;
  std::vector<annotations::GenericDecl> scope;
  scope.reserve(generics.size());
  for (const GenericParam& g : generics) scope.push_back(annotations::GenericDecl{g.name, std::nullopt});
  std::vector<ValueType> types;
  types.reserve(args->size());
  for (const AnnotationType& arg : *args) {
    std::optional<ValueType> lowered = annotation_to_value_type(ctx, arg, scope);
    // An argument that cannot be lowered is held as Any, not skipped, so the types keep the
    // positions of the arguments.
    ValueType type = lowered ? std::move(*lowered) : ValueType::any();
    types.push_back(bindings.empty() ? std::move(type) : substitute_type_vars_fresh(ctx, type, bindings));
  }
  ctx.call_candidate_types.insert_or_assign(call, std::move(types));
}

}  // namespace orvane::engine::analysis::resolve_call
