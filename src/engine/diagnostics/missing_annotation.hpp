// The signature-documentation rule for global functions without `@param` or `@return` for what they take and give.
#pragma once

#include <vector>

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class MissingAnnotation final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_missing_annotation();

}  // namespace orvane::engine::diagnostics
