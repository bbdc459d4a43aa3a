// The missing-fields rule: table literals that a class type is given (an annotated local,
// an argument of a class-typed parameter) and that lack what the class requires.
#pragma once

#include <vector>

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class MissingFields final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_missing_fields();

// The literal `table` against one class: for a literal that stands for an instance, the
// methods it cannot provide; else the class's own required fields that it lacks. Nothing
// for a table that is no literal of this file, nor for a class without a name. The
// analysis marks no literal as an instance yet, so the rule passes false.
void check_table_against_class(const analysis::FileAnalysis& file, analysis::TableIndex table,
                               analysis::TableIndex class_table, std::vector<Diagnostic>& out,
                               bool instance_literal = false);

}  // namespace orvane::engine::diagnostics
