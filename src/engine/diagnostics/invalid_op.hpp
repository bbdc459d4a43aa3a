// The invalid-op rule: binary operators whose operands do not fit the operator, and `#`
// on a value that has no length.
#pragma once

#include <vector>

#include "core/value_type.hpp"
#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class InvalidOp final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_invalid_op();

// Whether `#` applies: strings, tables, shapes, userdata, `any` and type variables; a
// union when every member but nil has a length (and one such member exists).
bool type_has_length(const core::ValueType& type);

}  // namespace orvane::engine::diagnostics
