// Built-in type names and the type that one alias declaration registers under its name.
#include "engine/annotations/alias_types.hpp"

#include <algorithm>

#include "engine/annotations/generics.hpp"

namespace orvane::engine::annotations {

using core::TypeKind;
using core::ValueType;

namespace {

// A boolean counts only when it carries a value, so a type that is just `boolean` is not literal
// and will replace an earlier registration instead of extending it.
bool is_literal_scalar(const ValueType& t) {
  return (t.kind() == TypeKind::Boolean && t.boolean_value().has_value()) || t.is_string_literal() ||
         t.kind() == TypeKind::NumberLiteral;
}

// Looks one level into a union: a member that is neither a literal nor a valued boolean, such as
// nil or a nested union, makes the whole type non-literal.
bool is_literal_type(const ValueType& t) {
  if (t.kind() == TypeKind::Union) {
    auto m = t.members();
    return std::all_of(m.begin(), m.end(), is_literal_scalar);
  }
  return is_literal_scalar(t);
}

// One case-insensitive member is enough to mark a union.
bool is_case_insensitive(const ValueType& t) {
  if (t.kind() == TypeKind::CaseInsensitive) return true;
  if (t.kind() != TypeKind::Union) return false;
  auto m = t.members();
  return std::any_of(m.begin(), m.end(), [](const ValueType& x) { return x.kind() == TypeKind::CaseInsensitive; });
}

}  // namespace

// The match is exact and case-sensitive. Some names share a type, so the spelling is lost:
// `integer` comes back as number and `unknown` as any.
std::optional<ValueType> builtin_type_by_name(std::string_view name) {
  // By length first: most names asked are class names, and one length test turns them away.
  switch (name.size()) {
    case 3:
      if (name == "any") return ValueType::any();
      if (name == "nil") return ValueType::nil();
      if (name == "fun") return ValueType::function();
      break;
    case 4:
      if (name == "bool") return ValueType::boolean();
      break;
    case 5:
      if (name == "table") return ValueType::table();
      break;
    case 6:
      if (name == "number") return ValueType::number();
      if (name == "string") return ValueType::string();
      break;
    case 7:
      if (name == "unknown") return ValueType::any();
      if (name == "boolean") return ValueType::boolean();
      if (name == "integer") return ValueType::number();
      break;
    case 8:
      if (name == "function") return ValueType::function();
      break;
    default: break;
  }
  return std::nullopt;
}

// Builds the new registration without touching the existing one. The steps depend on their order:
// merge or replace, gather string values, mark case-insensitive, and wrap as opaque last.
AliasRegistration register_alias_type(const AliasDeclaration& alias, const ValueType& lowered,
                                      const std::optional<ValueType>& existing,
                                      const std::optional<std::vector<std::string>>& existing_values) {
  AliasRegistration out;
  bool literal = is_literal_type(lowered);
  bool existing_ci = existing && is_case_insensitive(*existing);
  // An opaque declaration takes the other branch even when its type is literal, so it replaces the
  // old type and starts with an empty value list.
  if (existing && literal && !alias.opaque) {
    if (existing->kind() == TypeKind::OpaqueAlias) {
      // The union is built inside the wrapper, so the extended alias stays opaque under its
      // existing text.
      out.typ = ValueType::opaque_alias(existing->text(), ValueType::union_of({existing->inner(), lowered}));
    } else {
      out.typ = ValueType::union_of({*existing, lowered});
    }
    if (existing_values) out.values = *existing_values;
    out.extended = true;
  } else {
    out.typ = lowered;
  }
  // This refers into `out.typ`, so it must be read before the moves further down.
  const ValueType& plain = out.typ.kind() == TypeKind::OpaqueAlias ? out.typ.inner() : out.typ;
  if (plain.is_plain_string()) {
    std::vector<std::string> literals;
    collect_string_literals(alias.typ, literals);
    for (std::string& s : literals) {
      // The linear search keeps first-seen order: existing values a, b with literals b, c give a,
      // b, c.
      if (std::find(out.values.begin(), out.values.end(), s) == out.values.end()) out.values.push_back(std::move(s));
    }
  }
  // The old mark survives only an extension; a replacement is case-insensitive only if its own
  // declaration says so.
  if ((existing_ci && out.extended) || alias.case_insensitive) out.typ = std::move(out.typ).make_case_insensitive();
  if (alias.opaque) out.typ = ValueType::opaque_alias(alias.name, std::move(out.typ));
  return out;
}

}  // namespace orvane::engine::annotations
