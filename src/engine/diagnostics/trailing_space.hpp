// The trailing-space rule: spaces and tabs after the last non-blank byte of a line.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class TrailingSpace final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

// Reports the blanks that end the line [line_start, line_end) of the source.
void check_line_trailing_space(std::string_view source, std::size_t line_start, std::size_t line_end,
                               std::vector<Diagnostic>& out);

const DiagnosticRule& rule_trailing_space();

}  // namespace orvane::engine::diagnostics
