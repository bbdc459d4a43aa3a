// The type-mismatch rule: call arguments checked against the types of their parameters.
#pragma once

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class TypeMismatch final : public DiagnosticRule {
 public:
  void check_types(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                   std::vector<InjectionCandidate>& candidates, std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_type_mismatch();

}  // namespace orvane::engine::diagnostics
