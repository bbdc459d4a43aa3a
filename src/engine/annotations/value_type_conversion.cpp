// Annotation types to core value types without creating records.
#include "engine/annotations/value_type_conversion.hpp"

#include <algorithm>
#include <string>

#include "engine/annotations/alias_types.hpp"
#include "engine/annotations/deep_call.hpp"
#include "engine/annotations/text_scan.hpp"

namespace orvane::engine::annotations {

using core::TypeKind;
using core::ValueType;

namespace {

// The order of the tests decides which meaning wins. A generic parameter hides everything else of
// its name, built-in names and literals come before classes, and a class comes before an alias.
// None tells the caller that the name is unknown, which `type_from_member_types` relies on to tell
// dropped members from written ones.
std::optional<ValueType> resolve_name(std::string_view name, std::span<const GenericDecl> generics,
                                      const ClassNames& classes, const AliasNames& aliases) {
  // Most names are resolved with no generic in scope: the call is skipped then.
  if (!generics.empty() && is_generic_name(generics, name)) return ValueType::type_variable(std::string(name));
  if (auto builtin = builtin_type_by_name(name)) return builtin;
  if (name == "true") return ValueType::boolean_literal(true);
  if (name == "false") return ValueType::boolean_literal(false);
  if (name == "userdata") return ValueType::userdata();
  if (name == "thread") return ValueType::thread();
  // A function signature held as plain text is recognised by its start alone; its parameters and
  // returns are not read.
  if (name.starts_with("fun(")) return ValueType::function();
  // The same quote character must stand at both ends, so `"LEFT"` gives the string literal LEFT.
  // The empty check comes first because `front` and `back` need a character.
  if (!name.empty() && text::is_quote(name.front()) && name.back() == name.front()) {
    return ValueType::string_literal(std::string(text::strip_quote_characters(name)));
  }
  if (is_numeric_literal(name)) return ValueType::number_literal(std::string(name));
  if (const core::TableIndex* id = classes.find(name)) return ValueType::table(*id);
  if (const ValueType* aliased = aliases.find(name)) return *aliased;
  return std::nullopt;
}

// Members resolved in order, those without type left out.
template <class Members, class Resolve>
std::vector<ValueType> resolved_members(const Members& members, Resolve&& resolve) {
  // A failed member leaves no gap or marker; the caller sees it only as a result shorter than
  // `members`.
  std::vector<ValueType> out;
  out.reserve(members.size());
  for (const AnnotationType& m : members) {
    if (auto t = resolve(m)) out.push_back(std::move(*t));
  }
  return out;
}

}  // namespace

std::optional<ValueType> resolve_annotation_type(const AnnotationType& type, std::span<const GenericDecl> generics,
                                                 const ClassNames& classes, const AliasNames& aliases) {
  // Nested types go through `deep_call` because their depth is set by the annotation text. The
  // generics and both maps are passed on unchanged, so an inner name means the same as an outer
  // one.
  auto nested = [&](const AnnotationType& inner) {
    return detail::deep_call([&] { return resolve_annotation_type(inner, generics, classes, aliases); });
  };
  switch (type.kind()) {
    case AnnotationKind::Simple:
      return resolve_name(type.as<ty::Simple>()->text, generics, classes, aliases);
    case AnnotationKind::Union: {
      const auto& members = type.as<ty::Union>()->members;
      // The count as written is passed along with the resolved members, so that a failed member
      // can still be noticed.
      return type_from_member_types(members.size(), resolved_members(members, nested));
    }
    // Element and field types are dropped: `string[]` becomes a plain table.
    case AnnotationKind::Array:
    case AnnotationKind::TableLiteral:
      return ValueType::table();
    case AnnotationKind::Parameterized: {
      const auto& p = *type.as<ty::Parameterized>();
      // `secret` with any other number of arguments is not special and is looked up below like an
      // ordinary name.
      if (p.name == "secret" && p.args.size() == 1) {
        auto inner = nested(p.args[0]);
        if (!inner) return std::nullopt;
        return std::move(*inner).make_secret();
      }
      if (p.name == "expression") return ValueType::string();
      // The arguments are dropped, so `Foo<number>` resolves to whatever `Foo` alone gives.
      return resolve_name(p.name, generics, classes, aliases);
    }
    case AnnotationKind::Backtick:
      return nested(*type.as<ty::Backtick>()->inner);
    case AnnotationKind::NonNil:
      return nested(*type.as<ty::NonNil>()->inner);
    case AnnotationKind::Fun:
      return ValueType::function();
    case AnnotationKind::Intersection: {
      // Unlike a union, an intersection gets no Any when members fail: `A & Missing` is simply
      // `A`, and none results only when no member resolves.
      std::vector<ValueType> members = resolved_members(type.as<ty::Intersection>()->members, nested);
      if (members.empty()) return std::nullopt;
      if (members.size() == 1) return std::move(members.front());
      return ValueType::intersection(std::move(members));
    }
    case AnnotationKind::VarArgs: {
      const AnnotationType& inner = *type.as<ty::VarArgs>()->inner;
      if (const std::string* name = inner.simple_text()) {
        // A variadic generic is declared with its dots, so `...T` is first sought as the name
        // `...T`. If that is not in scope, the type of a single `T` is used.
        std::string variadic = "..." + *name;
        if (is_generic_name(generics, variadic)) return ValueType::type_variable(std::move(variadic));
      }
      return nested(inner);
    }
    // The key is not resolved. A generic base stands for the whole access, and any other base
    // gives Any.
    case AnnotationKind::IndexedAccess: {
      const std::string& base = type.as<ty::IndexedAccess>()->name;
      if (is_generic_name(generics, base)) return ValueType::type_variable(base);
      return ValueType::any();
    }
    case AnnotationKind::KeyOf:
      return ValueType::key_of(type.as<ty::KeyOf>()->name);
    // A tuple has no single value type, so inside a union it is left out like an unknown name.
    case AnnotationKind::Tuple:
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<ValueType> type_from_member_types(std::size_t asked, std::vector<ValueType> members) {
  // Must come first: `all_of` is true for an empty list, which would turn a union with nothing
  // resolved into Any.
  if (members.empty()) return std::nullopt;
  // For `Missing|nil`, two members were asked for and only nil resolved. Plain nil would claim too
  // much, so the result is Any. A `nil` written alone has equal counts and stays nil, and
  // `Missing|string|nil` still gives the union of string and nil.
  if (members.size() < asked &&
      std::all_of(members.begin(), members.end(), [](const ValueType& t) { return t.kind() == TypeKind::Nil; })) {
    return ValueType::any();
  }
  if (members.size() == 1) return std::move(members.front());
  return ValueType::union_of(std::move(members));
}

bool is_numeric_literal(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  if (text.empty()) return false;
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  // Hex needs at least one digit after the prefix, so `0x` fails and `-0x1F` passes. Fractions and
  // exponents are not accepted in this form.
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    std::string_view digits = text.substr(2);
    return !digits.empty() && std::all_of(digits.begin(), digits.end(), [&](char c) {
      return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
  }
  // A leading digit is required, so `.5` is refused, while `5.` passes the loop below.
  if (!is_digit(text.front())) return false;
  bool dot = false, exponent = false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    if (is_digit(c)) continue;
    // A dot after the exponent falls through to the refusal at the end of the loop, so `1e2.5` is
    // no number.
    if (c == '.' && !dot && !exponent) {
      dot = true;
      continue;
    }
    if ((c == 'e' || c == 'E') && !exponent) {
      exponent = true;
      // Steps over the sign so that the next test looks at the first exponent digit. In `2e-3` the
      // index moves from `e` to `-` and then finds `3`; `2e` and `2e-` fail there.
      if (i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-')) ++i;
      if (i + 1 >= text.size() || !is_digit(text[i + 1])) return false;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace orvane::engine::annotations
