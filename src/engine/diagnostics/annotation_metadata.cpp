// The annotation metadata rule runs its passes in order into one output list; the
// passes share nothing else.
#include "engine/diagnostics/annotation_metadata.hpp"

namespace orvane::engine::diagnostics {

void AnnotationMetadata::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                    std::vector<Diagnostic>& out) const {
  check_declaration_duplicates(tree, out);
  check_function_docs(file, tree, out);
  check_deprecated_calls(file, out);
}

const DiagnosticRule& rule_annotation_metadata() {
  static const AnnotationMetadata rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
