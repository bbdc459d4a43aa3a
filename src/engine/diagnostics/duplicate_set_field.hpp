// The duplicate-set-field rule: a field of a named table written twice in a row in one
// block with nothing between that could read it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class DuplicateSetField final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_duplicate_set_field();

// The statement (a direct child of a block) holding the token at `offset`; between two
// tokens, the right one's.
std::optional<syntax::SyntaxNode> statement_at_offset(const syntax::SyntaxTree& tree, syntax::TextSize offset);

// Whether `node` may read the field path (or let it escape), ignoring the reference
// at exactly `target`.
bool may_read_field_path(const syntax::SyntaxTree& tree, const syntax::SyntaxNode& node,
                         const std::vector<std::string>& path, syntax::TextRange target);

}  // namespace orvane::engine::diagnostics
