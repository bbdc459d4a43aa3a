// The redundant-or and redundant-and rules: an `or` or `and` whose left side's type decides it.
#pragma once

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class RedundantLogical final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_redundant_logical();

}  // namespace orvane::engine::diagnostics
