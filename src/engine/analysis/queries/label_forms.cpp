// The label forms of a vararg parameter and of one return in function texts.
#include "engine/analysis/queries/label_forms.hpp"

namespace orvane::engine::analysis::queries {

// Both functions work on finished text and add a prefix only where it is needed: an annotation "T"
// becomes "...: T", while one that already starts with "..." is kept.
std::string vararg_label(const annotations::AnnotationType& annotation) {
  std::string text = annotation.to_text();
  if (text.size() > 2 && text.starts_with("...")) return text;
  return "...: " + text;
}

std::string return_label(std::string text, std::uint64_t index, const model::Function& function) {
  const std::size_t count = function.return_annotations.size();
  // The count check keeps count - 1 from wrapping around at zero. With two returns only index 1
  // gets the dots, and it leaves before the "& " case.
  if (function.has_vararg_return && count > 0 && index == count - 1) {
    if (!text.starts_with("...")) text.insert(0, "...");
    return text;
  }
  if (index < function.return_annotations_raw.size()) {
    if (const auto* both = function.return_annotations_raw[index].as<annotations::ty::Intersection>()) {
      if (both->members.size() == 1 && both->members.front().as<annotations::ty::VarArgs>() != nullptr) text.insert(0, "& ");
    }
  }
  return text;
}

}  // namespace orvane::engine::analysis::queries
