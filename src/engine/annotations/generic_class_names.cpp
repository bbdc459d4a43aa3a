// Generic parameter names bound to classes, replaced by the names of those classes.
#include "engine/annotations/generic_class_names.hpp"

#include <vector>

#include "engine/annotations/generics.hpp"

namespace orvane::engine::annotations {

// Collects the bindings whose table has a class name into two parallel lists and lets
// substitute_annotation_generics do the replacement.
AnnotationType substitute_generic_class_names(const AnnotationType& type,
                                              std::span<const std::pair<std::string, core::TableIndex>> bindings,
                                              const ClassNameOfTable& class_name_of) {
  std::vector<std::string> names;
  std::vector<AnnotationType> replacements;
  names.reserve(bindings.size());
  replacements.reserve(bindings.size());
  for (const auto& [name, table] : bindings) {
    std::optional<std::string> class_name = class_name_of(table);
    // Skipping the name along with its replacement keeps both lists the same length; the generic
    // then stays in the type under its own name.
    if (!class_name) continue;
    names.push_back(name);
    replacements.push_back(AnnotationType::simple(std::move(*class_name)));
  }
  if (names.empty()) return type;
  return substitute_annotation_generics(type, names, replacements);
}

}  // namespace orvane::engine::annotations
