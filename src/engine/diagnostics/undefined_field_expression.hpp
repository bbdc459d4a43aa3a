// The expression-argument rule: names inside a Lua-expression string argument that no
// environment table has, and an expression whose type does not fit the declared result.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class UndefinedFieldExpression final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_undefined_field_expression();

// The type of a name of the expression: the declared type of the first environment table's
// field of that name, else the display type of its value.
std::optional<core::ValueType> expression_field_type(const analysis::FileAnalysis& file,
                                                     const std::vector<analysis::TableIndex>& environments,
                                                     std::string_view name);

// The loose test of an expression's type against the declared result.
bool expression_type_compatible(const core::ValueType& got, const core::ValueType& expected);

}  // namespace orvane::engine::diagnostics
