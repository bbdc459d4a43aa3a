// Function annotation checks: a function's doc lines against the function and the
// class that owns it, then every annotated type lowered with its own diagnostics.
#pragma once

#include <vector>

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class FunctionAnnotationChecks final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
  bool is_annotation_rule() const override { return true; }
};

const DiagnosticRule& rule_function_annotation_checks();

}  // namespace orvane::engine::diagnostics
