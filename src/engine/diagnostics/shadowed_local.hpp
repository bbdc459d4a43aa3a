// The shadowed-local rule: a local hiding an earlier local of an outer scope.
#pragma once

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class ShadowedLocal final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_shadowed_local();

}  // namespace orvane::engine::diagnostics
