// The assign-type-mismatch rule: values assigned to variables declared with `---@type`.
#pragma once

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class AssignTypeMismatch final : public DiagnosticRule {
 public:
  void check_types(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                   std::vector<InjectionCandidate>& candidates, std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_assign_type_mismatch();

}  // namespace orvane::engine::diagnostics
