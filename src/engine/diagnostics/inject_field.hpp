// The inject-field rule: fields that code adds to a named class that does not declare them.
#pragma once

#include <string_view>

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class InjectField final : public DiagnosticRule {
 public:
  void check_types(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                   std::vector<InjectionCandidate>& candidates, std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_inject_field();

// Appends at most one "inject-field" hint for writing `name` into the class table.
void report_injection(const analysis::FileAnalysis& file, analysis::TableIndex table, std::string_view name,
                      analysis::ScopeIndex scope, analysis::TextSize start, analysis::TextSize end,
                      std::vector<Diagnostic>& out);

}  // namespace orvane::engine::diagnostics
