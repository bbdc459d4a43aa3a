// The need-check-nil rule: field, index, call and length operations on a value that may
// be nil where no guard or flow fact covers it.
#pragma once

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class NeedCheckNil final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_need_check_nil();

}  // namespace orvane::engine::diagnostics
