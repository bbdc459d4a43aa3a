// The missing-return rule: a function annotated to return a value whose body can run
// off its end.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class MissingReturn final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_missing_return();

// The end of the range reported for a definition starting at `start`: at most 40 bytes on,
// not past `end` nor the text, moved back onto the first byte of a character.
std::uint64_t definition_head_end(std::string_view text, std::uint64_t start, std::uint64_t end);

}  // namespace orvane::engine::diagnostics
