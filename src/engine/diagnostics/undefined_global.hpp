// The undefined-global rule: reads of names that resolve to nothing.
#pragma once

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class UndefinedGlobal final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_undefined_global();

}  // namespace orvane::engine::diagnostics
