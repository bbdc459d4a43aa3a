// The return-count rule: a return statement with fewer values than the function's fixed
// return annotations, a bare return of optional values, or more values than annotated.
#pragma once

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class MissingReturnValue final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_missing_return_value();

}  // namespace orvane::engine::diagnostics
