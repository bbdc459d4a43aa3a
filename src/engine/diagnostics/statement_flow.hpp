// The statement-flow syntax rule: empty loop and branch bodies, code after `break` and
// `return`, a bare `return` ending a function, counted loops that cannot run, and
// assignments whose value count does not fit their targets.
#pragma once

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

const DiagnosticRule& rule_statement_flow();

class StatementFlow final : public DiagnosticRule {
 public:
  void check_node(const syntax::SyntaxTree& tree, std::uint32_t node, const analysis::FileAnalysis& file,
                  std::vector<Diagnostic>& out) const override;
  std::span<const syntax::SyntaxKind> node_kinds() const override;
};

}  // namespace orvane::engine::diagnostics
