// The call-arity rule: calls passing more arguments than the callee accepts
// (redundant-parameter) or fewer than it requires (missing-parameter).
#pragma once

#include <optional>
#include <string>

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class CallArity final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_argument_count();

// The name of the function's parameter at `index` of its `args`: "?" for a symbol
// without a name, none past the end.
std::optional<std::string> param_name_at(const analysis::AnalysisData& data, analysis::FunctionIndex function,
                                         std::size_t index);

}  // namespace orvane::engine::diagnostics
