// The text of a table type with a key and a value type: "table<K, V>" or the array form.
#include "engine/analysis/queries/table_text.hpp"

namespace orvane::engine::analysis::queries {

namespace {

// The writer for nested types is a parameter, so the plain and the generic-binding versions share
// one choice of form.
template <class Write>
std::string table_text_with(const std::optional<core::ValueType>& key, const core::ValueType& value, bool key_shown,
                            std::uint64_t depth, Write&& write) {
  // The value is written before the key although it stands after it in the text, so within an open
  // budget scope the value draws on the shared count first.
  const std::string value_text = write(value, depth + 1);
  // A number key with string values gives "string[]", or "table<number, string>" when the flag is
  // set. Without a key the array form is used whatever the flag says.
  if (key && (key_shown || !key->is(core::TypeKind::Number)))
    return "table<" + write(*key, depth + 1) + ", " + value_text + ">";
  // Without parentheses, "string | number[]" would read as a string or an array of numbers.
  if (element_needs_parentheses(value)) return "(" + value_text + ")[]";
  return value_text + "[]";
}

}  // namespace

bool element_needs_parentheses(const core::ValueType& element) {
  const core::ValueType* t = &element;
  while (t->is(core::TypeKind::CaseInsensitive)) t = &t->inner();
  switch (t->kind()) {
    case core::TypeKind::Union:
    case core::TypeKind::Intersection:
    case core::TypeKind::FunctionSig: return true;
    // A function with an index is written as a signature, whose return type would swallow the
    // "[]"; the bare word "function" needs no parentheses.
    case core::TypeKind::Function: return t->function_index().has_value();
    default: return false;
  }
}

std::string table_text(const AnalysisData& data, const std::optional<core::ValueType>& key,
                       const core::ValueType& value, bool key_shown, std::uint64_t depth) {
  return table_text_with(key, value, key_shown, depth,
                         [&](const core::ValueType& t, std::uint64_t d) { return type_to_text(data, t, d); });
}

std::string table_text_with_bindings(const AnalysisData& data, const std::optional<core::ValueType>& key,
                                     const core::ValueType& value, bool key_shown, std::uint64_t depth,
                                     const GenericBindings& bindings) {
  return table_text_with(key, value, key_shown, depth, [&](const core::ValueType& t, std::uint64_t d) {
    return type_text_with_bindings(data, t, d, bindings);
  });
}

}  // namespace orvane::engine::analysis::queries
