// Signature and type helpers of the builds.
#include "engine/pre_globals/signature_helpers.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/annotation_types.hpp"
#include "engine/pre_globals/function_records.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::pre_globals {

using core::TypeKind;
using core::ValueType;

// The returned view points into `global`: its spans, its text pointers, the secret mark,
// `self_param` and `builds_field_source` all address the global's own storage. The global
// therefore has to stay alive and unmoved until function_from_signature has consumed the view, and
// so do the texts behind `owner_class` and `owner_generics`.
DeclaredSignature declared_signature_of_global(const annotations::ExternalGlobal& global, bool is_method,
                                              std::optional<std::string_view> owner_class,
                                              std::span<const std::string> owner_generics, model::DefNode def_node) {
  DeclaredSignature s;
  // Read once: each read tests the box, and a blank one's static, again.
  const annotations::RareGlobalFacts& rare = global.rare();
  s.params = global.params;
  s.returns = rare.types;
  // Each list read once: a short blank list is looked up by its length on every read.
  s.return_labels = rare.return_labels.vector();
  s.return_descriptions = rare.return_descriptions.vector();
  s.overloads = rare.overloads;
  s.generics = rare.generics;
  s.owner_class = owner_class;
  s.owner_generics = owner_generics;
  // A `self` declared on a global that is not built as a method is ignored, and a method without a
  // declared one leaves the pointer null.
  s.self_param = is_method && global.working().self_param ? &*global.working().self_param : nullptr;
  s.is_method = is_method;
  s.builds_field_source = rare.builds_field ? &*rare.builds_field : nullptr;
  s.def_node = def_node;
  s.built_name = rare.built_name;
  if (rare.type_narrows) s.type_narrows = model::TypeNarrows{rare.type_narrows->first, rare.type_narrows->second};
  s.narrows_arg = rare.narrows_arg;
  s.stores_into = rare.stores_into;
  s.see = rare.see;
  s.requires_constraints = rare.requires_constraints;
  if (rare.doc) s.doc = &*rare.doc;
  if (rare.deprecated_message) s.deprecated_message = &*rare.deprecated_message;
  if (rare.defclass) s.defclass = &*rare.defclass;
  if (rare.defclass_parent) s.defclass_parent = &*rare.defclass_parent;
  if (rare.type_narrows_class) s.type_narrows_class = &*rare.type_narrows_class;
  if (rare.secret) s.secret = &rare.secret;
  if (global.inferred_guard) s.inferred_guard = *global.inferred_guard;
  s.deprecated = global.deprecated;
  s.nodiscard = global.nodiscard;
  s.noreturn = global.noreturn;
  s.built_extends = global.built_extends;
  s.returns_class_name = global.returns_class_name;
  s.returns_enum = global.returns_enum;
  s.implicit_nil_return = global.all_returns_empty;
  s.flavors = global.flavors;
  s.flavor_guard = global.flavor_guard;
  return s;
}

// A "..." entry only sets `is_vararg`; it adds no parameter and its annotation is not converted.
// For a method with the entries a, b and "..." the result has the parameters self, a, b and is
// variadic.
core::ResolvedOverload overload_from_signature(std::span<const ParamEntry> params,
                                               std::span<const annotations::AnnotationType> returns, bool is_method,
                                               StoreBuildView& view) {
  core::ResolvedOverload out;
  if (is_method) out.params.push_back({"self", std::nullopt, false});
  for (const ParamEntry& p : params) {
    if (p.name == "...") {
      out.is_vararg = true;
      continue;
    }
    out.params.push_back({p.name, with_nil_if(resolve_annotation_type(p.typ, {}, view), p.optional), p.optional});
  }
  for (const annotations::AnnotationType& r : returns) {
    std::optional<ValueType> type = resolve_annotation_type(r, {}, view);
    // A return whose annotation does not resolve is dropped from both lists, so `returns` and
    // `returns_raw` keep matching indexes. Later returns move up: when the second of three fails,
    // the third lands at index 1.
    if (!type) continue;
    out.returns.push_back(std::move(*type));
    out.returns_raw.emplace_back(r);
  }
  return out;
}

bool args_differ_from_params(const model::Function& function, const Symbols& symbols,
                             std::span<const std::string> argument_texts) {
  std::size_t params = function.args.size();
  // Only a global id has a position in `symbols`, so the first parameter is checked for that
  // before its name is looked up.
  if (!function.args.empty() && function.args.front().is_global()) {
    const std::string* name = symbols.get(function.args.front().position()).name.text();
    if (name && *name == "self") --params;
  }
  std::size_t args = static_cast<std::size_t>(
      std::count_if(argument_texts.begin(), argument_texts.end(), [](const std::string& a) { return a != "..."; }));
  // The count above has already included this leading "self", so the decrement cannot go below
  // zero. With the parameters self, a, b and the texts "self", "a", "b", both sides come to 2.
  if (!argument_texts.empty() && argument_texts.front() == "self") --args;
  const bool passes_vararg = std::find(argument_texts.begin(), argument_texts.end(), "...") != argument_texts.end();
  return args != params || passes_vararg != function.is_vararg;
}

// Rebuilds unions and intersections member by member and replaces the variables found in them; a
// type of another kind comes back unchanged, without a look inside it. A bound type is not
// substituted again: with T bound to U and U bound to number, T becomes U.
ValueType substitute_type_variables(const ValueType& type, const TypeBindings& bindings) {
  if (bindings.empty()) return type;
  // The recursion goes as deep as the type is nested, so every level runs through grow_stack.
  return platform::grow_stack([&]() -> ValueType {
    switch (type.kind()) {
      case TypeKind::Union: {
        std::vector<ValueType> members;
        members.reserve(type.members().size());
        for (const ValueType& m : type.members()) members.push_back(substitute_type_variables(m, bindings));
        return ValueType::union_of(std::move(members));
      }
      case TypeKind::Intersection: {
        std::vector<ValueType> members;
        auto add = [&](ValueType m) {
          if (std::find(members.begin(), members.end(), m) == members.end()) members.push_back(std::move(m));
        };
        for (const ValueType& m : type.members()) {
          ValueType substituted = substitute_type_variables(m, bindings);
          // A variable bound to an intersection is flattened into this one, and `add` keeps the
          // first of equal members: with T bound to A & B, T & B gives A, B.
          if (substituted.kind() == TypeKind::Intersection) {
            for (const ValueType& inner : substituted.members()) add(inner);
          } else {
            add(std::move(substituted));
          }
        }
        // Duplicates can leave a single member, as in T & A with T bound to A, which gives plain
        // A.
        if (members.size() == 1) return std::move(members.front());
        return ValueType::intersection(std::move(members));
      }
      case TypeKind::TypeVariable: {
        auto it = bindings.find(type.text());
        // A name that is present but holds no type counts as unbound, like a missing one.
        if (it != bindings.end() && it->second) return *it->second;
        return type;
      }
      default: return type;
    }
  });
}

}  // namespace orvane::engine::pre_globals
