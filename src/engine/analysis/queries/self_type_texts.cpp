// The texts of a method's self return and of a list of type arguments.
#include "engine/analysis/queries/self_type_texts.hpp"

#include "engine/analysis/queries/function_text.hpp"

namespace orvane::engine::analysis::queries {

// Writes the display text of a self return and of type argument lists, both separated by a comma
// and a space. The two differ in how an element is printed: self arguments go through
// return_annotation_text with the bindings, plain arguments through type_to_text.
std::string self_return_text(const AnalysisData& data, const model::Function& function,
                             const GenericBindings* bindings) {
  if (!function.returns_self_type_args || function.returns_self_type_args->empty()) return "self";
  // Stands in for absent bindings, so the loop can pass a reference in either case.
  const GenericBindings none;
  std::string text = "self<";
  for (std::size_t i = 0; i < function.returns_self_type_args->size(); ++i) {
    if (i > 0) text += ", ";
    text += return_annotation_text(data, (*function.returns_self_type_args)[i], bindings ? *bindings : none);
  }
  return text + ">";
}

std::string type_args_text(const AnalysisData& data, std::span<const core::ValueType> args) {
  std::string text;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) text += ", ";
    text += type_to_text(data, args[i], 1);
  }
  return text;
}

}  // namespace orvane::engine::analysis::queries
