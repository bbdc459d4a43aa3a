// Functions from declared signatures.
#include "engine/pre_globals/signature_functions.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/annotations/type_queries.hpp"
#include "engine/pre_globals/annotation_types.hpp"
#include "engine/pre_globals/function_records.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::pre_globals {

using annotations::AnnotationKind;
using annotations::AnnotationType;
using core::ValueType;
namespace ty = annotations::ty;
// Texts compare with views: a size test settles most before any character is read.
using namespace std::string_view_literals;

namespace {

bool is_self_form(const AnnotationType& r) {
  if (r.is_simple("self")) return true;
  const auto* p = r.as<ty::Parameterized>();
  return p && p->name == "self"sv;
}

bool is_built_form(const AnnotationType& r) {
  const std::string* s = r.simple_text();
  return s && (*s == "built"sv || s->starts_with("built:"sv));
}

bool is_vararg_form(const AnnotationType& r) { return r.kind() == AnnotationKind::VarArgs; }

// A method's implicit first parameter; copied from one text rather than made from a literal each time.
const std::string& self_name() {
  static const std::string name = "self";
  return name;
}

// The signature's generics, then the owner's that it lacks, with the owner class's constraints.
std::vector<annotations::GenericDecl> generics_in_scope(const DeclaredSignature& sig, const StoreBuildView& view) {
  std::vector<annotations::GenericDecl> generics;
  generics.reserve(sig.generics.size() + sig.owner_generics.size());
  for (const annotations::GenericDoc& g : sig.generics) generics.push_back({g.name, g.constraint});
  const std::vector<std::optional<std::string>>* constraints = nullptr;
  // The owner's constraints only matter for the owner's generics.
  if (!sig.owner_generics.empty() && sig.owner_class && !view.classes.empty()) {
    auto it = view.classes.find(*sig.owner_class);
    if (it != view.classes.end() && it->second.is_global()) {
      if (const model::TableInfo* cls = view.tables.find(it->second.position())) constraints = &cls->generic_constraints_raw;
    }
  }
  for (std::size_t i = 0; i < sig.owner_generics.size(); ++i) {
    const std::string& name = sig.owner_generics[i];
    if (std::any_of(generics.begin(), generics.end(), [&](const auto& g) { return g.name == name; })) continue;
    std::optional<std::string> constraint;
    if (constraints && i < constraints->size() && (*constraints)[i] && !(*constraints)[i]->empty())
      constraint = (*constraints)[i];
    generics.push_back({name, std::move(constraint)});
  }
  return generics;
}

std::vector<std::string> names_of(std::span<const annotations::GenericDecl> generics) {
  std::vector<std::string> names;
  names.reserve(generics.size());
  for (const auto& g : generics) names.push_back(g.name);
  return names;
}

template <class T>
std::optional<T> at_or_none(std::span<const std::optional<T>> list, std::size_t i) {
  return i < list.size() ? list[i] : std::nullopt;
}

}  // namespace

FunctionIndex function_from_signature(const DeclaredSignature& sig, StoreBuildView& view) {
  model::Function f;
  // Bound below: the parameters, then one return slot per return type (tuple forms aside).
  f.scope = push_function_scope(view.scopes, sig.params.size() + (sig.is_method ? 1 : 0) + sig.returns.size());
  model::Scope& scope_record = view.scopes.get_mut(f.scope.position());
  const std::vector<annotations::GenericDecl> generics = generics_in_scope(sig, view);
  const std::vector<std::string> generic_names = names_of(generics);
  auto convert = [&](const AnnotationType& t) { return resolve_annotation_type(t, generics, view); };

  // Parameters: an explicit or implicit self first, "..." only marks the function variadic.
  f.args.reserve(sig.params.size() + (sig.is_method ? 1 : 0));
  if (sig.is_method) {
    std::optional<ValueType> type;
    if (sig.self_param) {
      type = convert(sig.self_param->typ);
      add_nil_if(type, sig.self_param->optional);
    }
    f.args.push_back(push_scope_symbol(view.symbols, scope_record, f.scope, model::SymbolName::name(self_name()),
                                       std::move(type), sig.def_node));
  }
  const ParamEntry* first_vararg = nullptr;
  for (const ParamEntry& p : sig.params) {
    if (p.name == "..."sv) {
      if (!first_vararg) first_vararg = &p;
      continue;
    }
    std::optional<ValueType> type = convert(p.typ);
    add_nil_if(type, p.optional);
    f.args.push_back(push_scope_symbol(view.symbols, scope_record, f.scope, model::SymbolName::name(p.name),
                                       std::move(type), sig.def_node));
  }

  // Return shape flags.
  const auto& returns = sig.returns;
  const bool some_plain = std::any_of(returns.begin(), returns.end(),
                                      [](const AnnotationType& r) { return !is_self_form(r) && !is_built_form(r); });
  for (const AnnotationType& r : returns) {
    const auto* p = r.as<ty::Parameterized>();
    if (p && p->name == "self"sv) {
      f.returns_self_type_args = p->args;
      break;
    }
  }
  const bool simple_self = std::any_of(returns.begin(), returns.end(), [](const auto& r) { return r.is_simple("self"); });
  f.returns_self = !returns.empty() && !some_plain && (f.returns_self_type_args.has_value() || simple_self);
  bool plain_built_seen = false;
  for (const AnnotationType& r : returns) {
    const std::string* s = r.simple_text();
    if (!s) continue;
    if (*s == "built"sv && !plain_built_seen) {
      plain_built_seen = true;
      f.returns_built = true;
    } else if (s->starts_with("built:"sv) && !f.returns_built_parent) {
      f.returns_built = true;
      f.returns_built_parent = s->substr(6);
    }
  }

  // Return types.
  std::vector<AnnotationType> kept;
  kept.reserve(returns.size());
  for (const AnnotationType& r : returns) {
    if (is_built_form(r) || (is_self_form(r) && !some_plain)) continue;
    kept.push_back(r);
  }
  if (kept.size() == 1 && annotations::is_tuple_form(kept.front())) {
    apply_return_groups(f, kept.front(), convert);
  } else {
    f.return_annotations.reserve(returns.size());
    f.return_labels.reserve(returns.size());
    f.return_descriptions.reserve(returns.size());
    for (std::size_t i = 0; i < returns.size(); ++i) {
      const AnnotationType& r = returns[i];
      if (is_built_form(r)) continue;
      std::optional<ValueType> type;
      if (is_self_form(r)) {
        if (!sig.owner_class || !some_plain) continue;
        type = convert(AnnotationType::simple(std::string(*sig.owner_class)));
      } else {
        type = convert(r);
      }
      if (!type) continue;
      f.return_annotations.push_back(std::move(*type));
      f.return_labels.push_back(at_or_none(sig.return_labels, i));
      f.return_descriptions.push_back(at_or_none(sig.return_descriptions, i));
    }
    f.has_vararg_return = !kept.empty() && is_vararg_form(kept.back());
    f.return_annotations_raw = std::move(kept);
  }

  // Declared overloads come before the return-only ones of a tuple return form.
  std::vector<core::ResolvedOverload> declared;
  declared.reserve(sig.overloads.size());
  for (const annotations::OverloadSig& o : sig.overloads) {
    core::ResolvedOverload overload;
    for (const ParamEntry& p : o.params) overload.params.push_back({p.name, convert(p.typ), p.optional});
    for (const AnnotationType& r : o.returns) {
      if (is_self_form(r)) continue;
      std::optional<ValueType> type = convert(r);
      if (!type) continue;
      overload.returns.push_back(std::move(*type));
      overload.returns_raw.emplace_back(r);
    }
    overload.is_vararg = o.is_vararg;
    overload.is_return_only = o.is_return_only;
    overload.has_vararg_tail = !o.returns.empty() && is_vararg_form(o.returns.back());
    declared.push_back(std::move(overload));
  }
  f.overloads.insert(f.overloads.begin(), std::make_move_iterator(declared.begin()),
                     std::make_move_iterator(declared.end()));

  if (sig.builds_field_source) {
    const AnnotationType& written = sig.builds_field_source->second;
    const auto* non_nil = written.as<ty::NonNil>();
    if (std::optional<ValueType> type = convert(non_nil ? *non_nil->inner : written))
      f.builds_field = model::BuildsField{sig.builds_field_source->first, std::move(*type), non_nil != nullptr};
  }

  // Return slots: the function's id is fixed now; nothing below appends a function.
  const FunctionIndex id = FunctionIndex::global(view.functions.len());
  f.rets.reserve(f.return_annotations.size());
  for (std::size_t i = 0; i < f.return_annotations.size(); ++i) {
    f.rets.push_back(push_scope_symbol(view.symbols, scope_record, f.scope, model::SymbolName::function_ret(id, i),
                                       f.return_annotations[i], sig.def_node));
  }

  for (const annotations::GenericDecl& g : generics) {
    std::optional<ValueType> constraint;
    if (g.constraint)
      constraint = resolve_type_by_names_fresh(annotations::parse_annotation_type(*g.constraint), view.classes,
                                               view.aliases, view.parameterized_aliases);
    f.generics.push_back({g.name, std::move(constraint)});
    f.generic_constraints_raw.push_back({g.name, g.constraint});
  }

  f.is_vararg = first_vararg != nullptr ||
                std::any_of(sig.overloads.begin(), sig.overloads.end(), [](const auto& o) { return o.is_vararg; });
  if (first_vararg) {
    if (!first_vararg->typ.is_simple("")) f.vararg_annotation = first_vararg->typ;
    f.vararg_description = first_vararg->description;
    if (auto projection = annotations::find_utility_reference(first_vararg->typ, generic_names))
      f.vararg_projection = std::move(*projection);
  }
  for (std::size_t j = 0; j < f.return_annotations_raw.size(); ++j) {
    if (auto projection = annotations::find_utility_reference(f.return_annotations_raw[j], generic_names))
      f.return_projections.emplace(j, std::move(*projection));
  }

  const std::size_t param_slots = sig.params.size() + (sig.is_method ? 1 : 0);
  f.param_annotations.reserve(param_slots);
  f.param_descriptions.reserve(param_slots);
  f.param_optional.reserve(param_slots);
  if (sig.is_method) {
    AnnotationType self_annotation;
    if (sig.self_param) {
      self_annotation = sig.self_param->typ;
    } else if (sig.owner_class && !sig.owner_generics.empty()) {
      std::vector<AnnotationType> args;
      for (const std::string& g : sig.owner_generics) args.push_back(AnnotationType::simple(g));
      self_annotation = AnnotationType::parameterized(std::string(*sig.owner_class), std::move(args));
    }
    f.param_annotations.push_back(std::move(self_annotation));
    f.param_descriptions.push_back(sig.self_param ? sig.self_param->description : std::nullopt);
    f.param_optional.push_back(sig.self_param && sig.self_param->optional);
  }
  for (const ParamEntry& p : sig.params) {
    if (p.name == "..."sv) continue;
    f.param_annotations.push_back(p.typ);
    f.param_descriptions.push_back(p.description);
    f.param_optional.push_back(p.optional);
  }

  // The record's boxes are empty: only a set value is assigned, the rest cost a test each.
  f.def_node = sig.def_node;
  if (sig.built_name) f.built_name = sig.built_name;
  if (sig.type_narrows) f.type_narrows = sig.type_narrows;
  if (sig.narrows_arg) f.narrows_arg = sig.narrows_arg;
  if (sig.stores_into) f.stores_into = sig.stores_into;
  if (!sig.see.empty()) f.see.assign(sig.see.begin(), sig.see.end());
  for (const annotations::RequiresDoc& r : sig.requires_constraints) f.requires_constraints.push_back({r.name, r.constraint});
  if (sig.doc) f.doc = *sig.doc;
  if (sig.deprecated_message) f.deprecated_message = *sig.deprecated_message;
  if (sig.defclass) f.defclass = *sig.defclass;
  if (sig.defclass_parent) f.defclass_parent = *sig.defclass_parent;
  if (sig.type_narrows_class) f.type_narrows_class = *sig.type_narrows_class;
  if (sig.secret) f.secret = *sig.secret;
  f.inferred_guard = sig.inferred_guard;
  f.deprecated = sig.deprecated;
  f.nodiscard = sig.nodiscard;
  f.noreturn = sig.noreturn;
  f.built_extends = sig.built_extends;
  f.returns_class_name = sig.returns_class_name;
  f.returns_enum = sig.returns_enum;
  f.implicit_nil_return = sig.implicit_nil_return;
  f.flavors = sig.flavors;
  f.flavor_guard = sig.flavor_guard;
  const FunctionIndex pushed = FunctionIndex::global(view.functions.push(std::move(f)));
  platform::invariant(pushed == id, "a function's id is fixed before its return slots");
  return pushed;
}

}  // namespace orvane::engine::pre_globals
