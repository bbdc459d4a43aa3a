// String literals of key types.
#include "engine/analysis/resolve/key_string_literals.hpp"

#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::resolve {

using core::TypeKind;
using core::ValueType;

// Unwraps case-insensitive layers, returns the text of a lone literal, and otherwise gathers the
// literals of a union in member order, with repeats kept.
std::vector<std::string> key_string_literals(const ValueType& type) {
  const ValueType* t = &type;
  while (t->is(TypeKind::CaseInsensitive)) t = &t->inner();
  if (const std::string* text = t->string_text()) return {*text};
  std::vector<std::string> out;
  if (!t->is(TypeKind::Union)) return out;
  for (const ValueType& m : t->members()) {
    // One plain string member discards literals already collected: the union of "a" and string
    // gives an empty list, not "a".
    if (m.is_plain_string()) return {};
    if (const std::string* text = m.string_text()) {
      out.push_back(*text);
    } else if (m.is(TypeKind::CaseInsensitive)) {
      for (std::string& s : platform::grow_stack([&] { return key_string_literals(m.inner()); })) {
        out.push_back(std::move(s));
      }
    }
  }
  return out;
}

}  // namespace orvane::engine::analysis::resolve
