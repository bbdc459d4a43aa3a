// The param-constraint-mismatch rule: a call whose generic bindings break what the
// callee requires of them.
#pragma once

#include <vector>

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class ParamConstraintMismatch final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_param_constraint_mismatch();

}  // namespace orvane::engine::diagnostics
