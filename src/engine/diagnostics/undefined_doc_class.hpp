// The class-declaration rule: class parents that name nothing or no table-like type,
// inheritance cycles, and the lowering problems of `@field` and `@alias` types.
#pragma once

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class UndefinedDocClass final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
  bool is_annotation_rule() const override { return true; }
};

const DiagnosticRule& rule_undefined_doc_class();

}  // namespace orvane::engine::diagnostics
