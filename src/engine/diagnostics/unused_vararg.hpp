// The unused-vararg rule: a function that declares `...` and never uses it.
#pragma once

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class UnusedVararg final : public DiagnosticRule {
 public:
  void check_node(const syntax::SyntaxTree& tree, std::uint32_t node, const analysis::FileAnalysis& file,
                  std::vector<Diagnostic>& out) const override;
  std::span<const syntax::SyntaxKind> node_kinds() const override;
};

const DiagnosticRule& rule_unused_vararg();

// Whether a `...` token lies below `node`, outside nested function definitions.
bool uses_vararg(const syntax::SyntaxTree& tree, const syntax::SyntaxNode& node);

}  // namespace orvane::engine::diagnostics
