// The mixed-enum-values rule: enums whose values are not all numbers or all strings.
#pragma once

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class MixedEnumValues final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_mixed_enum_values();

}  // namespace orvane::engine::diagnostics
