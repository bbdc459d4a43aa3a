// The wrong-flavor-api rule: calls of game APIs that do not exist in every flavor the file runs in.
#pragma once

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class WrongFlavorApi final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_wrong_flavor_api();

}  // namespace orvane::engine::diagnostics
