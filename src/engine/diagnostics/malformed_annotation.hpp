// The malformed-annotation rule: re-reads every comment for what the annotation
// reader silently drops (unknown tags, missing names or types, bad indexes).
#pragma once

#include <vector>

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class MalformedAnnotation final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
  bool is_annotation_rule() const override { return true; }
};

const DiagnosticRule& rule_malformed_annotation();

}  // namespace orvane::engine::diagnostics
