// The compact text of a union of primitive types.
#include "engine/analysis/queries/primitive_union_text.hpp"

namespace orvane::engine::analysis::queries {

// Writes a union of strings, numbers, booleans and nil as one short text, in a fixed order
// whatever order the members come in. Number literals count as `number`. Any other kind gives no
// text, and neither does a list that is empty or holds only nil. Nil, number and string give
// `(string | number)?`.
std::optional<std::string> primitive_union_text(std::span<const core::ValueType> members) {
  bool has_string = false, has_number = false, has_boolean = false, has_nil = false;
  for (const core::ValueType& m : members) {
    switch (m.kind()) {
      case core::TypeKind::Nil: has_nil = true; break;
      case core::TypeKind::Boolean: has_boolean = true; break;
      case core::TypeKind::Number:
      case core::TypeKind::NumberLiteral: has_number = true; break;
      case core::TypeKind::String: has_string = true; break;
      default: return std::nullopt;
    }
  }
  std::string joined;
  int parts = 0;
  for (const auto& [present, text] : {std::pair{has_string, "string"}, std::pair{has_number, "number"},
                                      std::pair{has_boolean, "boolean"}}) {
    if (!present) continue;
    if (parts++ > 0) joined += " | ";
    joined += text;
  }
  if (parts == 0) return std::nullopt;
  if (!has_nil) return joined;
  // The parentheses make the `?` cover the whole union and not just its last member.
  return parts == 1 ? joined + "?" : "(" + joined + ")?";
}

}  // namespace orvane::engine::analysis::queries
