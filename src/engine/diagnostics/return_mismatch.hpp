// The return-mismatch rule: each returned value against the return type declared for
// its position; a function declared to return nothing returns nothing.
#pragma once

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class ReturnMismatch final : public DiagnosticRule {
 public:
  void check_types(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                   std::vector<InjectionCandidate>& candidates, std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_return_mismatch();

}  // namespace orvane::engine::diagnostics
