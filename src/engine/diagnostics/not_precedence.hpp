// The not-precedence syntax rule: a comparison whose left operand is a `not` expression.
#pragma once

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

const DiagnosticRule& rule_not_precedence();

class NotPrecedence final : public DiagnosticRule {
 public:
  void check_node(const syntax::SyntaxTree& tree, std::uint32_t node, const analysis::FileAnalysis& file,
                  std::vector<Diagnostic>& out) const override;
  std::span<const syntax::SyntaxKind> node_kinds() const override;
};

}  // namespace orvane::engine::diagnostics
