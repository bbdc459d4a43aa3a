// The function-tag placement rule: function tags (`@param`, `@return`, ...) written
// above something that defines no function.
#pragma once

#include <vector>

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class DocFuncNoFunction final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
  bool is_annotation_rule() const override { return true; }
};

const DiagnosticRule& rule_doc_func_no_function();

}  // namespace orvane::engine::diagnostics
