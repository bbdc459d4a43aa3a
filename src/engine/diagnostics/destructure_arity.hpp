// The unbalanced-assignments rule: the last value of an assignment is a call that
// returns fewer values than the variables left for it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/overload.hpp"
#include "engine/diagnostics/diagnostic_rule.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::diagnostics {

class UnbalancedAssignments final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_destructure_arity();

// The check of one statement with `targets` variables and these values.
void check_destructure_arity(std::vector<Diagnostic>& out, const analysis::FileAnalysis& file, std::size_t targets,
                             std::span<const syntax::AstExpr> values, syntax::TextRange statement);

// The most returns among the overloads that are neither return-only nor end in a vararg.
std::size_t max_overload_returns(std::span<const core::ResolvedOverload> overloads);

// Any, or a union with a member (recursively) that is.
bool union_contains_any(const core::ValueType& type);

}  // namespace orvane::engine::diagnostics
