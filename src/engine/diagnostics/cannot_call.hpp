// The cannot-call rule: a call whose callee's type holds nothing that can be called.
#pragma once

#include <vector>

#include "core/value_type.hpp"
#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class CannotCall final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_cannot_call();

// Whether a value of the type can be called: functions, `any`, type variables, a union
// or intersection with such a member, and tables that are callable or have `__call`.
bool type_is_callable(const analysis::FileAnalysis& file, const core::ValueType& type);

}  // namespace orvane::engine::diagnostics
