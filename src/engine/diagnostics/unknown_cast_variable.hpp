// The unknown-cast-variable rule: `@cast` targets that name no variable.
#pragma once

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class UnknownCastVariable final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_unknown_cast_variable();

}  // namespace orvane::engine::diagnostics
