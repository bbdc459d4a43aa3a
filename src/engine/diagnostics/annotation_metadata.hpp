// The annotation metadata rule: what doc comments declare about classes, aliases,
// fields, parameters, constructors and builders, and calls of deprecated functions.
#pragma once

#include <optional>
#include <string_view>

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class AnnotationMetadata final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_annotation_metadata();

// The range of the first (or, with `second`, the second) `@field` line naming the field
// within the `@class` blocks of the class, scanning the comments below `start`.
std::optional<syntax::TextRange> field_annotation_line_range(const syntax::SyntaxTree& tree,
                                                             const syntax::SyntaxNode& start,
                                                             std::string_view class_name,
                                                             std::string_view field_name, bool second);

// The passes, in the order check_file runs them.
void check_declaration_duplicates(const syntax::SyntaxTree& tree, std::vector<Diagnostic>& out);
void check_function_docs(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                         std::vector<Diagnostic>& out);
void check_deprecated_calls(const analysis::FileAnalysis& file, std::vector<Diagnostic>& out);

}  // namespace orvane::engine::diagnostics
