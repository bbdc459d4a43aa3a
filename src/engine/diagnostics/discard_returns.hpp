// The discard-returns rule: a call statement drops the results of a `---@nodiscard` function.
#pragma once

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class DiscardReturns final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_discard_returns();

}  // namespace orvane::engine::diagnostics
