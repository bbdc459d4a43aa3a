// The grouped-return-mismatch rule: a return statement's values, taken together, fit none
// of the function's return-only alternatives.
#pragma once

#include <cstdint>

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class GroupedReturnMismatch final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_grouped_return_mismatch();

// The most member combinations tried for one statement; a statement with more gets no
// report, since nothing was proved wrong.
inline constexpr std::uint64_t kMaxReturnCombinations = 4096;

}  // namespace orvane::engine::diagnostics
