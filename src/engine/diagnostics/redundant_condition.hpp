// The redundant-condition rule: an `if`, `elseif` or loop condition the types already decide.
#pragma once

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class RedundantCondition final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_redundant_condition();

}  // namespace orvane::engine::diagnostics
