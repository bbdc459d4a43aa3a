// Annotation types to value types against a store under construction.
#include "engine/pre_globals/annotation_types.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/analysis/model/generic_instance.hpp"
#include "engine/annotations/alias_types.hpp"
#include "engine/annotations/type_queries.hpp"
#include "engine/annotations/value_type_conversion.hpp"
#include "engine/pre_globals/fun_type_functions.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::pre_globals {

using annotations::AnnotationKind;
using core::ValueType;
namespace ty = annotations::ty;

namespace {

// Turns annotation trees into value types, appending the tables, functions and constants they need
// to the store view. `resolve_annotation_type` is the entry: single names go straight to the
// conversion by name, other forms are dispatched by kind to helpers that call back into the entry
// for nested types. Aliases and generic classes are expanded between a push and a pop on a shared
// expansion stack, and a refused push ends the expansion. An empty result means no type was found,
// and each helper decides whether to drop that part or give up. The last two functions work from
// name maps alone, without a store view.
std::optional<ValueType> plain(const AnnotationType& type, std::span<const GenericDecl> generics,
                               const ClassMap& classes, const AliasMap& aliases) {
  return annotations::resolve_annotation_type_plain(type, generics, classes, aliases);
}

// Peels every nested non-nil wrapper. The result refers into the argument, which must stay alive
// while it is used.
const AnnotationType& without_non_nil(const AnnotationType& type) {
  const AnnotationType* t = &type;
  while (const auto* n = t->as<ty::NonNil>()) t = &*n->inner;
  return *t;
}

bool is_utility_member(const AnnotationType& member, std::span<const GenericDecl> generics) {
  return annotations::is_params_or_returns(member, generics);
}

std::optional<ValueType> convert_union(const ty::Union& u, std::span<const GenericDecl> generics,
                                       StoreBuildView& view) {
  // A member is substantive when it is neither `nil` nor a params or returns form. In `params<F> |
  // string` with `F` in scope, `string` is substantive, so `params<F>` is left out and one member
  // takes part. In `params<F> | nil` nothing is, so both take part.
  const bool substantive = std::any_of(u.members.begin(), u.members.end(), [&](const AnnotationType& m) {
    return !m.is_simple("nil") && !is_utility_member(m, generics);
  });
  std::size_t taking_part = 0;
  std::vector<ValueType> converted;
  converted.reserve(u.members.size());
  for (const AnnotationType& m : u.members) {
    if (substantive && is_utility_member(m, generics)) continue;
    // Counted before the conversion, so a member that yields no type still counts. The count can
    // then exceed the number of converted types, which tells the final step that something was
    // lost.
    ++taking_part;
    if (auto t = resolve_annotation_type(m, generics, view)) converted.push_back(std::move(*t));
  }
  return annotations::type_from_member_types(taking_part, std::move(converted));
}

std::optional<ValueType> convert_array(const ty::Array& a, std::span<const GenericDecl> generics,
                                       StoreBuildView& view) {
  std::optional<ValueType> element = resolve_annotation_type(*a.inner, generics, view);
  // An element without a type still leaves a table, but a general one with no entry appended to
  // the store.
  if (!element) return ValueType::table();
  model::TableInfo table;
  table.key_type = ValueType::number();
  // The element was converted first, so tables it needs are appended before the array's own.
  // `string[]` ends as a table with number keys and string values.
  table.value_type = std::move(element);
  return ValueType::table(push_table(view.tables, std::move(table)));
}

std::optional<ValueType> convert_intersection(const ty::Intersection& i, std::span<const GenericDecl> generics,
                                              StoreBuildView& view) {
  std::vector<ValueType> members;
  members.reserve(i.members.size());
  for (const AnnotationType& m : i.members)
    if (auto t = resolve_annotation_type(m, generics, view)) members.push_back(std::move(*t));
  // Members without a type are dropped. If none is left there is no result, and a single survivor
  // is returned as itself rather than wrapped in an intersection of one.
  if (members.empty()) return std::nullopt;
  if (members.size() == 1) return std::move(members.front());
  return ValueType::intersection(std::move(members));
}

// The table is appended before its entries are converted, so its id comes first.
std::optional<ValueType> convert_table_literal(const ty::TableLiteral& literal, std::span<const GenericDecl> generics,
                                               StoreBuildView& view) {
  const TableIndex table = push_empty_table(view.tables);
  for (const annotations::TableEntry& entry : literal.entries) {
    std::optional<ValueType> type = resolve_annotation_type(entry.typ, generics, view);
    // An entry whose type can't be resolved is skipped and leaves no field behind.
    if (!type) continue;
    if (entry.key == "[string]") {
      // The table is fetched by id after the entry's conversion, never held across it, because
      // that conversion can append tables to the same store.
      model::TableInfo& t = table_mut(view.tables, table);
      t.key_type = ValueType::string();
      t.value_type = std::move(type);
      continue;
    }
    if (entry.key == "[any]") {
      // Sets the value type alone; the key type stays as it was.
      table_mut(view.tables, table).value_type = std::move(type);
      continue;
    }
    // The constant must be made from the type before the type is moved into the field below.
    const ExprId expr = push_constant(view.exprs, *type);
    model::FieldInfo field;
    field.annotation = entry.typ;
    field.ty = std::move(type);
    field.value_expr = expr;
    // A key written twice keeps its later entry.
    table_mut(view.tables, table).fields.insert_or_assign(entry.key, std::move(field));
  }
  return ValueType::table(table);
}

std::optional<ValueType> convert_generic_instance(const GenericClassShape& shape, StoreBuildView& view) {
  // With neither side known, the class's own table serves as the type and nothing is appended.
  // This also covers a class whose expansion was refused.
  if (!shape.key && !shape.value) return ValueType::table(shape.class_table);
  model::TableInfo instance =
      model::generic_instance_table(table_at(view.tables, shape.class_table), shape.class_table, shape.key, shape.value);
  return ValueType::table(push_table(view.tables, std::move(instance)));
}

// The forms are tried in order and the first match wins, so an alias or generic class named
// `table` that takes two arguments comes before the built-in map form. An alias with a different
// number of parameters is passed over, and the later forms get their turn.
std::optional<ValueType> convert_parameterized(const AnnotationType& whole, const ty::Parameterized& p,
                                               std::span<const GenericDecl> generics, StoreBuildView& view) {
  // 1. A parameterized alias with as many parameters as arguments.
  if (!view.parameterized_aliases.empty()) {
    auto alias = view.parameterized_aliases.find(p.name);
    if (alias != view.parameterized_aliases.end() && alias->second.params.size() == p.args.size()) {
      AnnotationType body = annotations::substitute_annotation_generics(alias->second.body, alias->second.params, p.args);
      // A refused push stops an alias from expanding without end: its body is converted by name,
      // with no further expansion here. Nothing was pushed, so this path must not pop.
      if (!annotations::generic_stack_push(view.generic_stack, p.name, p.args))
        return plain(body, generics, view.classes, view.aliases);
      std::optional<ValueType> out = resolve_annotation_type(body, generics, view);
      annotations::generic_stack_pop(view.generic_stack);
      return out;
    }
  }
  // 2. The secret form.
  if (p.name == "secret" && p.args.size() == 1) {
    std::optional<ValueType> inner = resolve_annotation_type(p.args.front(), generics, view);
    if (!inner) return std::nullopt;
    return std::move(*inner).make_secret();
  }
  // 3. params<G> or returns<G> of a generic in scope.
  if ((p.name == "params" || p.name == "returns") && p.args.size() == 1 && is_utility_member(whole, generics))
    return ValueType::any();
  // 4. An instance of a generic class.
  if (auto shape = resolve_generic_class_shape(p.name, p.args, generics, view))
    return convert_generic_instance(*shape, view);
  // 5. The map form table<K, V>.
  if (p.name == "table" && p.args.size() == 2) {
    std::optional<ValueType> key = resolve_annotation_type(p.args[0], generics, view);
    std::optional<ValueType> value = resolve_annotation_type(p.args[1], generics, view);
    // One resolved side is enough: `table<string, X>` with an unresolvable `X` gives a map with
    // string keys and no value type. With neither side, the conversion by name decides.
    if (key || value) {
      model::TableInfo table;
      table.key_type = std::move(key);
      table.value_type = std::move(value);
      table.is_map_type = true;
      return ValueType::table(push_table(view.tables, std::move(table)));
    }
  }
  // 6. Everything else by name.
  return plain(whole, generics, view.classes, view.aliases);
}

std::optional<ValueType> convert(const AnnotationType& written, std::span<const GenericDecl> generics,
                                 StoreBuildView& view) {
  // A wrapped single name such as a non-nil `string` misses the shortcut for plain names and
  // reaches the default case here once unwrapped.
  const AnnotationType& type = without_non_nil(written);
  switch (type.kind()) {
    case AnnotationKind::Union: return convert_union(*type.as<ty::Union>(), generics, view);
    case AnnotationKind::Array: return convert_array(*type.as<ty::Array>(), generics, view);
    case AnnotationKind::Parameterized:
      return convert_parameterized(type, *type.as<ty::Parameterized>(), generics, view);
    case AnnotationKind::Fun:
      return ValueType::function(function_from_fun_type(*type.as<ty::Fun>(), generics, view));
    case AnnotationKind::Intersection: return convert_intersection(*type.as<ty::Intersection>(), generics, view);
    case AnnotationKind::TableLiteral: return convert_table_literal(*type.as<ty::TableLiteral>(), generics, view);
    default: return plain(type, generics, view.classes, view.aliases);
  }
}

}  // namespace

std::optional<ValueType> resolve_annotation_type(const AnnotationType& type, std::span<const GenericDecl> generics,
                                                 StoreBuildView& view) {
  // Most types written are one name, which nests nothing: it goes straight to the conversion by
  // name that `convert` would reach, without the stack guard; a built-in name with no generic in
  // scope to stand for it is its own type, as that conversion finds first.
  if (const std::string* text = type.simple_text()) {
    if (generics.empty()) {
      if (std::optional<ValueType> builtin = annotations::builtin_type_by_name(*text)) return builtin;
    }
    return plain(type, generics, view.classes, view.aliases);
  }
  return platform::grow_stack([&] { return convert(type, generics, view); });
}

std::optional<GenericClassShape> resolve_generic_class_shape(std::string_view name, std::span<const AnnotationType> args,
                                                             std::span<const GenericDecl> generics,
                                                             StoreBuildView& view) {
  if (view.classes.empty()) return std::nullopt;
  auto found = view.classes.find(name);
  if (found == view.classes.end()) return std::nullopt;
  const TableIndex class_table = found->second;
  const model::TableInfo& cls = table_at(view.tables, class_table);
  // Arguments must match the class's parameters one for one, and the class must carry key and
  // value annotations; otherwise the caller goes on to its next form.
  if (!cls.generic_kv_annotations || cls.generic_params.size() != args.size()) return std::nullopt;
  // The parameters are copied and both annotations substituted into values of their own before
  // anything is converted. `cls` refers into the store, which the conversions below can extend, so
  // it must not be used after them.
  const std::vector<std::string> params = cls.generic_params;
  const AnnotationType key = annotations::substitute_annotation_generics(cls.generic_kv_annotations->first, params, args);
  const AnnotationType value =
      annotations::substitute_annotation_generics(cls.generic_kv_annotations->second, params, args);
  // Returns the class with neither side set. `convert_generic_instance` reads that as the class
  // table itself, `key_value_types_of_text` as no pair.
  if (!annotations::generic_stack_push(view.generic_stack, name, args))
    return GenericClassShape{std::nullopt, class_table, std::nullopt};
  // Both sides are converted under one stack entry. For a class over `T` annotated with `number`
  // keys and `T` values, the argument `string` gives number and string.
  std::optional<ValueType> key_type = resolve_annotation_type(key, generics, view);
  std::optional<ValueType> value_type = resolve_annotation_type(value, generics, view);
  annotations::generic_stack_pop(view.generic_stack);
  return GenericClassShape{std::move(key_type), class_table, std::move(value_type)};
}

std::optional<std::pair<ValueType, ValueType>> key_value_types_of_text(std::string_view text,
                                                                       std::span<const GenericDecl> generics,
                                                                       StoreBuildView& view) {
  // Both accepted forms need type arguments, so text without `<` is turned away before the cost of
  // parsing.
  if (text.find('<') == std::string_view::npos) return std::nullopt;
  const AnnotationType type = annotations::parse_annotation_type(text);
  const auto* p = type.as<ty::Parameterized>();
  if (!p) return std::nullopt;
  if (p->name == "table" && p->args.size() == 2) {
    std::optional<ValueType> key = resolve_annotation_type(p->args[0], generics, view);
    std::optional<ValueType> value = resolve_annotation_type(p->args[1], generics, view);
    // Here both sides are required, unlike in the map form of `convert_parameterized`. Tables
    // appended while converting the side that did resolve stay in the store.
    if (!key || !value) return std::nullopt;
    return std::make_pair(std::move(*key), std::move(*value));
  }
  std::optional<GenericClassShape> shape = resolve_generic_class_shape(p->name, p->args, generics, view);
  if (!shape || !shape->key || !shape->value) return std::nullopt;
  return std::make_pair(std::move(*shape->key), std::move(*shape->value));
}

// Handles the secret form and parameterized aliases at the outermost level and sends the rest to
// the conversion by name with no generics in scope. A union is passed on whole, so this function
// doesn't expand aliases inside its members. Apart from the stack it changes nothing it is given.
std::optional<ValueType> resolve_type_by_names(const AnnotationType& written, const ClassMap& classes,
                                               const AliasMap& aliases, const ParameterizedAliasMap& parameterized,
                                               annotations::GenericExpansionStack& stack) {
  return platform::grow_stack([&]() -> std::optional<ValueType> {
    const AnnotationType& type = without_non_nil(written);
    if (const auto* p = type.as<ty::Parameterized>()) {
      if (p->name == "secret" && p->args.size() == 1) {
        std::optional<ValueType> inner = resolve_type_by_names(p->args.front(), classes, aliases, parameterized, stack);
        if (!inner) return std::nullopt;
        return std::move(*inner).make_secret();
      }
      if (!parameterized.empty()) {
        auto alias = parameterized.find(p->name);
        if (alias != parameterized.end() && alias->second.params.size() == p->args.size()) {
          AnnotationType body =
              annotations::substitute_annotation_generics(alias->second.body, alias->second.params, p->args);
          // As in `convert_parameterized`, a refused push converts the substituted body by name
          // and leaves the stack untouched.
          if (!annotations::generic_stack_push(stack, p->name, p->args)) return plain(body, {}, classes, aliases);
          std::optional<ValueType> out = resolve_type_by_names(body, classes, aliases, parameterized, stack);
          annotations::generic_stack_pop(stack);
          return out;
        }
      }
    }
    return plain(type, {}, classes, aliases);
  });
}

std::optional<ValueType> resolve_type_by_names_fresh(const AnnotationType& type, const ClassMap& classes,
                                                     const AliasMap& aliases,
                                                     const ParameterizedAliasMap& parameterized) {
  // Starts with an empty stack, so expansions already under way in a caller are not seen. Code
  // that is inside an expansion should pass its own stack to `resolve_type_by_names`.
  annotations::GenericExpansionStack stack;
  return resolve_type_by_names(type, classes, aliases, parameterized, stack);
}

}  // namespace orvane::engine::pre_globals
