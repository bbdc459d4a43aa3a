// The doc-field-no-class rule: `---@field` lines outside a comment block that declares a class.
#pragma once

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class DocFieldNoClass final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
  bool is_annotation_rule() const override { return true; }
};

const DiagnosticRule& rule_doc_field_no_class();

}  // namespace orvane::engine::diagnostics
