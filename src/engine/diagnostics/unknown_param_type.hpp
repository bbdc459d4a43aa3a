// The unknown-param-type rule: parameters whose type is unknown or `any`, so that
// authors add `---@param` annotations.
#pragma once

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class UnknownParamType final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_unknown_param_type();

}  // namespace orvane::engine::diagnostics
