// The diagnostic-directive check: `---@diagnostic` comments naming unknown codes or
// missing the ':' before their code list.
#pragma once

#include <vector>

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class UnknownDiagCode final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
  bool is_annotation_rule() const override { return true; }
};

const DiagnosticRule& rule_unknown_diag_code();

}  // namespace orvane::engine::diagnostics
