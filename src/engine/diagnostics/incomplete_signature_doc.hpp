// The signature-documentation rule for partly documented functions missing a `@param` or `@return`.
#pragma once

#include <vector>

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class IncompleteSignatureDoc final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_incomplete_signature_doc();

}  // namespace orvane::engine::diagnostics
