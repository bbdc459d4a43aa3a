// The generic-constraint-mismatch rule: types that generic calls and generic class
// variables bind against the constraints their declarations state.
#pragma once

#include <vector>

#include "core/value_type.hpp"
#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class GenericConstraintMismatch final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_generic_constraint_mismatch();

// A bound type meets a constraint when, nil removed, something is left that is assignable
// to the constraint or a subtype of it; a bound `nil` never does.
bool satisfies_constraint(const analysis::FileAnalysis& file, const core::ValueType& bound,
                          const core::ValueType& constraint);

// A constraint text as a type (built-in names, literals, classes and aliases); none when
// it does not parse into one.
std::optional<core::ValueType> constraint_text_type(const analysis::FileAnalysis& file, std::string_view text);

// The resolved calls in expression-id order (the map's own order is a hash order).
std::vector<std::pair<analysis::ExprId, const analysis::ResolvedCall*>> calls_in_order(
    const analysis::FileAnalysis& file);

}  // namespace orvane::engine::diagnostics
