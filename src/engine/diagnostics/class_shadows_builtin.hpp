// The class-shadows-builtin rule: file classes with members named like a built-in API class.
#pragma once

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class ClassShadowsBuiltin final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_class_shadows_builtin();

}  // namespace orvane::engine::diagnostics
