// The duplicate-index rule: a key that one table constructor gives twice.
#pragma once

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class DuplicateIndex final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_duplicate_index();

}  // namespace orvane::engine::diagnostics
