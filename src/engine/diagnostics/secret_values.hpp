// The secret-value rule: findings of one value merged per region of code, and the
// values a range would need guarded (for the editor's quick fixes).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/diagnostics/diagnostic_rule.hpp"
#include "engine/diagnostics/secret_findings.hpp"

namespace orvane::engine::diagnostics {

// The accessor of its table slot.
const DiagnosticRule& rule_secret_values();

class SecretValues final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

// The findings that are kept, in collection order, each message counting the later
// uses of its value merged into it.
std::vector<SecretFinding> group_secret_findings(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree);

// The paths (`hp`, `info.health.current`) of the secret values used in [start, end),
// as they resolve at `start`; none when there are none.
std::optional<std::vector<std::string>> secret_guard_paths(const analysis::FileAnalysis& file,
                                                           const syntax::SyntaxTree& tree, analysis::TextSize start,
                                                           analysis::TextSize end);

}  // namespace orvane::engine::diagnostics
