// Tuple-form aliases looked up by name, the file's before the store's.
#include "engine/analysis/ir/annotation_alias.hpp"

namespace orvane::engine::analysis::ir {

annotations::AnnotationType resolve_annotation_alias(const AnalysisData& data, const annotations::AnnotationType& type) {
  const std::string* name = type.simple_text();
  if (!name) return type;
  if (auto it = data.tuple_form_aliases.find(*name); it != data.tuple_form_aliases.end()) return it->second;
  if (data.shared) {
    const auto& store = data.shared->tuple_form_aliases;
    if (auto it = store.find(*name); it != store.end()) return it->second;
  }
  return type;
}

}  // namespace orvane::engine::analysis::ir
