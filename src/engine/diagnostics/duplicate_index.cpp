// Keys of each table constructor, compared as written: a name, or a bracketed string
// literal with its quotes stripped (escapes stay undecoded).
#include "engine/diagnostics/duplicate_index.hpp"

#include <optional>
#include <string>
#include <unordered_map>

#include "engine/diagnostics/codes/codes.hpp"
#include "engine/diagnostics/shared_nodes_by_kind.hpp"
#include "engine/diagnostics/string_literal_key.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using syntax::SyntaxKind;

std::optional<std::string> field_key(const syntax::SyntaxNode& field) {
  for (const syntax::SyntaxElement child : field.children()) {
    if (child.is_node()) return std::nullopt;  // a positional value
    switch (child.kind()) {
      case SyntaxKind::Name: return std::string(child.as_token().text());
      case SyntaxKind::LeftSquareBracket: return first_string_literal_child_text(field.tree(), field.index());
      case SyntaxKind::Whitespace: case SyntaxKind::Newline: case SyntaxKind::Comment: continue;
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

void DuplicateIndex::check_file(const analysis::FileAnalysis& /*file*/, const syntax::SyntaxTree& tree,
                                std::vector<Diagnostic>& out) const {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  const std::shared_ptr<const NodesByKind> by_kind = nodes_by_kind(tree);
  for (const std::uint32_t index : by_kind->of(SyntaxKind::TableConstructor)) {
    const syntax::SyntaxNode node(&tree, index);
    std::unordered_map<std::string, syntax::TextRange> first;
    for (const syntax::SyntaxNode& field : node.table_fields()) {
      std::optional<std::string> key = field_key(field);
      if (!key || key->find(kReplacement) != std::string::npos) continue;
      const syntax::TextRange range = field.text_range().value_or(syntax::TextRange{0, 0});
      const auto [it, inserted] = first.emplace(std::move(*key), range);
      if (inserted) continue;
      push_diagnostic_with_related(codes::DUPLICATE_INDEX, out, "duplicate field '" + it->first + "'", range.start,
                                   range.end, {RelatedInfo{"First occurrence here", std::nullopt, it->second.start,
                                                           it->second.end}});
    }
  }
}

const DiagnosticRule& rule_duplicate_index() {
  static const DuplicateIndex rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
