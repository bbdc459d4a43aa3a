// The access rule: reads of private and protected fields from outside the owning class
// (and, for protected fields, outside its derived classes).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class AccessModifier final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_access_modifier();

// "Visibility declared here" at the field's visibility declaration, when the table is one
// of this file and the field records that declaration; nothing otherwise.
std::optional<RelatedInfo> visibility_related_info(const analysis::FileAnalysis& file, analysis::TableIndex table,
                                                   std::string_view field);

}  // namespace orvane::engine::diagnostics
