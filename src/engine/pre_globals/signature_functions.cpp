// Functions from declared signatures.
#include "engine/pre_globals/signature_functions.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/boxed_vector.hpp"
#include "engine/annotations/type_queries.hpp"
#include "engine/pre_globals/annotation_types.hpp"
#include "engine/pre_globals/function_records.hpp"

namespace orvane::engine::pre_globals {

using annotations::AnnotationKind;
using annotations::AnnotationType;
using core::ValueType;
namespace ty = annotations::ty;
// Texts compare with views: a size test settles most before any character is read.
using namespace std::string_view_literals;

namespace {

// What a return annotation stands for: `self` or `self<...>`, `built` or `built:Parent`, or a
// plain type. Read once per return and in line: the three loops over the returns asked it
// through calls.
enum class ReturnForm : std::uint8_t { Plain, Self, Built };

// The words compare by size, then bytes of a known count, so no comparison is a call.
[[gnu::always_inline]] inline bool is_self_word(const std::string& text) {
  return text.size() == 4 && std::memcmp(text.data(), "self", 4) == 0;
}

[[gnu::always_inline]] inline ReturnForm return_form(const AnnotationType& r) {
  if (const std::string* s = r.simple_text()) {
    if (is_self_word(*s)) return ReturnForm::Self;
    // `built` alone or `built:` and a parent.
    const std::size_t n = s->size();
    if (n >= 5 && std::memcmp(s->data(), "built", 5) == 0 && (n == 5 || (*s)[5] == ':')) return ReturnForm::Built;
    return ReturnForm::Plain;
  }
  const auto* p = r.as<ty::Parameterized>();
  return p && is_self_word(p->name) ? ReturnForm::Self : ReturnForm::Plain;
}

bool is_self_form(const AnnotationType& r) { return return_form(r) == ReturnForm::Self; }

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

// The generics a signature's types may name, and their names.
struct GenericsInScope {
  std::vector<annotations::GenericDecl> decls;
  std::vector<std::string> names;
};

// Whether a list holds a text: a declaration's lists are often one blank per return.
bool some_text(std::span<const std::optional<std::string>> texts) {
  return std::any_of(texts.begin(), texts.end(), [](const std::optional<std::string>& t) { return t.has_value(); });
}

template <class T>
std::optional<T> at_or_none(std::span<const std::optional<T>> list, std::size_t i) {
  return i < list.size() ? list[i] : std::nullopt;
}

}  // namespace

FunctionIndex function_from_signature(const DeclaredSignature& sig, StoreBuildView& view) {
  // The conversions may append functions (a `fun(...)` type is one), so the parts they make
  // are held aside; the record is then made in its place and takes them, not built aside
  // and moved in whole.
  // Bound below: the parameters, then one return slot per return type (tuple forms aside).
  const FunctionScope function_scope =
      push_function_scope(view.scopes, sig.params.size() + (sig.is_method ? 1 : 0) + sig.returns.size());
  const ScopeIndex scope = function_scope.id;
  model::Scope& scope_record = function_scope.record;
  // Most signatures have no generics of their own or their owner's: the two lists are then
  // never made (nor torn down), and nothing below reads a generic.
  const bool has_generics = !sig.generics.empty() || !sig.owner_generics.empty();
  std::optional<GenericsInScope> scoped;
  if (has_generics) {
    scoped.emplace();
    scoped->decls = generics_in_scope(sig, view);
    scoped->names = names_of(scoped->decls);
  }
  const std::span<const annotations::GenericDecl> generics =
      scoped ? std::span<const annotations::GenericDecl>(scoped->decls) : std::span<const annotations::GenericDecl>();
  const std::span<const std::string> generic_names =
      scoped ? std::span<const std::string>(scoped->names) : std::span<const std::string>();
  auto convert = [&](const AnnotationType& t) { return resolve_annotation_type(t, generics, view); };

  // Parameters: an explicit or implicit self first, "..." only marks the function variadic.
  std::vector<SymbolIndex> args;
  args.reserve(sig.params.size() + (sig.is_method ? 1 : 0));
  if (sig.is_method) {
    std::optional<ValueType> type;
    if (sig.self_param) {
      type = convert(sig.self_param->typ);
      add_nil_if(type, sig.self_param->optional);
    }
    args.push_back(push_scope_symbol(view.symbols, scope_record, scope, model::SymbolName::name(self_name()),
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
    args.push_back(push_scope_symbol(view.symbols, scope_record, scope, model::SymbolName::name(p.name),
                                     std::move(type), sig.def_node));
  }

  // Return shape flags, in one pass: the first `self<...>` gives the type arguments, the first
  // `built:Parent` the parent.
  const auto& returns = sig.returns;
  bool some_plain = false;
  bool simple_self = false;
  bool returns_built = false;
  const std::vector<AnnotationType>* self_type_args = nullptr;
  const std::string* built_parent = nullptr;
  for (const AnnotationType& r : returns) {
    switch (return_form(r)) {
      case ReturnForm::Plain: some_plain = true; break;
      case ReturnForm::Self:
        if (const auto* p = r.as<ty::Parameterized>()) {
          if (!self_type_args) self_type_args = &p->args;
        } else {
          simple_self = true;
        }
        break;
      case ReturnForm::Built: {
        returns_built = true;
        const std::string* s = r.simple_text();
        // A built form longer than `built` is `built:` and a parent.
        if (!built_parent && s->size() > 5) built_parent = s;
        break;
      }
    }
  }

  // Return types.
  std::vector<AnnotationType> kept;
  if (!returns_built && (some_plain || (!simple_self && !self_type_args))) {
    // Every return is kept (the common case): copied as one range.
    kept.assign(returns.begin(), returns.end());
  } else {
    kept.reserve(returns.size());
    for (const AnnotationType& r : returns) {
      const ReturnForm form = return_form(r);
      if (form == ReturnForm::Built || (form == ReturnForm::Self && !some_plain)) continue;
      kept.push_back(r);
    }
  }
  std::vector<ValueType> return_annotations;
  std::vector<std::optional<std::string>> return_labels;
  std::vector<std::optional<std::string>> return_descriptions;
  // Set when a list is all blank: the record's list is then that many blanks, held without a heap block.
  std::optional<std::size_t> blank_labels;
  std::optional<std::size_t> blank_descriptions;
  // Boxed: most functions have no overloads, and an unopened box needs no teardown.
  core::BoxedVector<core::ResolvedOverload> overloads;
  bool has_vararg_return = false;
  // A tuple form's return-only overloads, which follow the declared ones.
  core::BoxedVector<core::ResolvedOverload> group_overloads;
  if (kept.size() == 1 && annotations::is_tuple_form(kept.front())) {
    model::Function groups;
    apply_return_groups(groups, kept.front(), convert);
    return_annotations = std::move(groups.return_annotations);
    kept = std::move(groups.return_annotations_raw);
    return_labels = std::move(groups.return_labels);
    group_overloads = std::move(groups.overloads);
    has_vararg_return = groups.has_vararg_return;
  } else {
    // Most declarations name and describe no return (their lists are empty or all blank): the
    // lists are then made blank at the end, in one step, instead of an entry pushed per return.
    const bool labelled = some_text(sig.return_labels);
    const bool described = some_text(sig.return_descriptions);
    return_annotations.reserve(returns.size());
    if (labelled) return_labels.reserve(returns.size());
    if (described) return_descriptions.reserve(returns.size());
    for (std::size_t i = 0; i < returns.size(); ++i) {
      const AnnotationType& r = returns[i];
      const ReturnForm form = return_form(r);
      if (form == ReturnForm::Built) continue;
      std::optional<ValueType> type;
      if (form == ReturnForm::Self) {
        if (!sig.owner_class || !some_plain) continue;
        type = convert(AnnotationType::simple(std::string(*sig.owner_class)));
      } else {
        type = convert(r);
      }
      if (!type) continue;
      return_annotations.push_back(std::move(*type));
      if (labelled) return_labels.push_back(at_or_none(sig.return_labels, i));
      if (described) return_descriptions.push_back(at_or_none(sig.return_descriptions, i));
    }
    if (!labelled) blank_labels = return_annotations.size();
    if (!described) blank_descriptions = return_annotations.size();
    has_vararg_return = !kept.empty() && is_vararg_form(kept.back());
  }

  // Declared overloads come before the return-only ones of a tuple return form.
  overloads.reserve(sig.overloads.size() + group_overloads.size());
  for (const annotations::OverloadSig& o : sig.overloads) {
    core::ResolvedOverload overload;
    overload.is_vararg = o.is_vararg;
    // A typed "..." only makes the overload variadic, as in a file's own overloads; kept as a
    // parameter it would count as one more required argument.
    for (const ParamEntry& p : o.params) {
      if (p.name == "..."sv) {
        overload.is_vararg = true;
        continue;
      }
      std::optional<ValueType> type = convert(p.typ);
      add_nil_if(type, p.optional);
      overload.params.push_back({p.name, std::move(type), p.optional});
    }
    for (const AnnotationType& r : o.returns) {
      if (is_self_form(r)) continue;
      std::optional<ValueType> type = convert(r);
      if (!type) continue;
      overload.returns.push_back(std::move(*type));
      overload.returns_raw.emplace_back(r);
    }
    overload.is_return_only = o.is_return_only;
    overload.has_vararg_tail = !o.returns.empty() && is_vararg_form(o.returns.back());
    overloads.push_back(std::move(overload));
  }
  for (core::ResolvedOverload& group : group_overloads) overloads.push_back(std::move(group));

  std::optional<model::BuildsField> builds_field;
  if (sig.builds_field_source) {
    const AnnotationType& written = sig.builds_field_source->second;
    const auto* non_nil = written.as<ty::NonNil>();
    if (std::optional<ValueType> type = convert(non_nil ? *non_nil->inner : written))
      builds_field = model::BuildsField{sig.builds_field_source->first, std::move(*type), non_nil != nullptr};
  }

  // The conversions are done: the function's id is fixed now, and its record made in place.
  const FunctionIndex id = FunctionIndex::global(view.functions.len());
  model::Function& f = view.functions.emplace_back();
  f.scope = scope;
  // The record's lists are new and empty: each takes the made one by a swap, which stays in
  // line, where a move assignment is a call.
  f.args.swap(args);
  f.returns_built = returns_built;
  if (built_parent) f.returns_built_parent = built_parent->substr(6);
  if (self_type_args) f.returns_self_type_args = *self_type_args;
  f.returns_self = !returns.empty() && !some_plain && (self_type_args != nullptr || simple_self);
  f.return_annotations.swap(return_annotations);
  f.return_annotations_raw.swap(kept);
  if (blank_labels) {
    f.return_labels = annotations::OptionalTextList::blanks_of(*blank_labels);
  } else if (!return_labels.empty()) {
    f.return_labels = std::move(return_labels);
  }
  if (blank_descriptions) {
    f.return_descriptions = annotations::OptionalTextList::blanks_of(*blank_descriptions);
  } else if (!return_descriptions.empty()) {
    f.return_descriptions = std::move(return_descriptions);
  }
  f.has_vararg_return = has_vararg_return;
  if (!overloads.empty()) f.overloads = std::move(overloads);
  if (builds_field) f.builds_field = std::move(*builds_field);

  // Return slots.
  // Made at its size and filled by position: an append per slot is a call.
  f.rets.resize(f.return_annotations.size());
  for (std::size_t i = 0; i < f.return_annotations.size(); ++i) {
    f.rets[i] = push_scope_symbol(view.symbols, scope_record, scope, model::SymbolName::function_ret(id, i),
                                  std::optional<ValueType>(f.return_annotations[i]), sig.def_node);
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
  // A projection names a generic: without generics there is none to find.
  if (first_vararg) {
    if (!first_vararg->typ.is_simple("")) f.vararg_annotation = first_vararg->typ;
    f.vararg_description = first_vararg->description;
    if (has_generics) {
      if (auto projection = annotations::find_utility_reference(first_vararg->typ, generic_names))
        f.vararg_projection = std::move(*projection);
    }
  }
  if (has_generics) {
    for (std::size_t j = 0; j < f.return_annotations_raw.size(); ++j) {
      if (auto projection = annotations::find_utility_reference(f.return_annotations_raw[j], generic_names))
        f.return_projections.emplace(j, std::move(*projection));
    }
  }

  const std::size_t param_slots = sig.params.size() + (sig.is_method ? 1 : 0);
  f.param_annotations.reserve(param_slots);
  f.param_optional.reserve(param_slots);
  // One entry per bound parameter, as many as the arguments. Most parameters have no
  // description: the list is then blanks, held without a heap block, and only a signature with
  // one makes the list aside.
  const bool self_described = sig.is_method && sig.self_param && sig.self_param->description;
  const bool params_described =
      self_described || std::any_of(sig.params.begin(), sig.params.end(), [](const ParamEntry& p) {
        return p.description.has_value() && p.name != "..."sv;
      });
  std::vector<std::optional<std::string>> param_descriptions;
  if (params_described) param_descriptions.resize(f.args.size());
  std::size_t slot = 0;
  if (sig.is_method) {
    AnnotationType self_annotation;
    if (sig.self_param) {
      self_annotation = sig.self_param->typ;
    } else if (sig.owner_class && !sig.owner_generics.empty()) {
      std::vector<AnnotationType> owner_args;
      for (const std::string& g : sig.owner_generics) owner_args.push_back(AnnotationType::simple(g));
      self_annotation = AnnotationType::parameterized(std::string(*sig.owner_class), std::move(owner_args));
    }
    f.param_annotations.push_back(std::move(self_annotation));
    if (self_described) param_descriptions[slot] = sig.self_param->description;
    f.param_optional.push_back(sig.self_param && sig.self_param->optional);
    ++slot;
  }
  for (const ParamEntry& p : sig.params) {
    if (p.name == "..."sv) continue;
    f.param_annotations.push_back(p.typ);
    if (params_described && p.description) param_descriptions[slot] = p.description;
    f.param_optional.push_back(p.optional);
    ++slot;
  }
  if (params_described) {
    f.param_descriptions = std::move(param_descriptions);
  } else {
    f.param_descriptions = annotations::OptionalTextList::blanks_of(f.args.size());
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
  return id;
}

}  // namespace orvane::engine::pre_globals
