// Only a class that declares members is reported: a bare `---@class Frame` line that
// merely names a built-in class for a value is left alone.
#include "engine/diagnostics/class_shadows_builtin.hpp"

#include "engine/annotations/file_scan.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/shared_declaration_scan.hpp"

namespace orvane::engine::diagnostics {

void ClassShadowsBuiltin::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                     std::vector<Diagnostic>& out) const {
  if (!file.shared || file.shared->stub_class_names.empty()) return;
  const auto declarations = file_annotation_declarations(tree);
  const annotations::FileAnnotationIndex& index = *declarations;
  for (const annotations::ClassDeclaration& declaration : index.classes) {
    if (declaration.members.empty() || !declaration.class_line ||
        !file.shared->stub_class_names.contains(declaration.name))
      continue;
    push_diagnostic(codes::CLASS_SHADOWS_BUILTIN, out,
                    "class '" + declaration.name + "' shadows a built-in WoW API class", declaration.class_line->start,
                    declaration.class_line->end);
  }
}

const DiagnosticRule& rule_class_shadows_builtin() {
  static const ClassShadowsBuiltin rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
