// A line of blanks counts as empty below the comment (the function must follow the block
// directly), and not above it, where only two line ends in a row end the block.
#include "engine/analysis/queries/completion/doc_block_scan.hpp"

#include "engine/analysis/queries/completion/annotation_text.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using syntax::SyntaxKind;

std::string_view token_source(const syntax::SyntaxTree& tree, std::size_t index) {
  const syntax::TokenTable tokens = tree.tokens();
  return tree.source().substr(tokens.start(index), tokens.end(index) - tokens.start(index));
}

std::optional<syntax::TextSize> node_start(const syntax::SyntaxNode& node) {
  const std::optional<syntax::TextRange> range = node.text_range();
  if (!range) return std::nullopt;
  return range->start;
}

// The FunctionDefinition child of an ExpressionList child of an assignment.
std::optional<syntax::SyntaxNode> assigned_function(const syntax::SyntaxNode& statement) {
  for (const syntax::SyntaxElement child : statement.children()) {
    if (!child.is_node() || child.kind() != SyntaxKind::ExpressionList) continue;
    if (std::optional<syntax::SyntaxNode> function = child.as_node().child_node_of_kind(SyntaxKind::FunctionDefinition))
      return function;
  }
  return std::nullopt;
}

}  // namespace

std::string_view doc_tag_word(std::string_view text) {
  if (!text.starts_with("---")) return {};
  text.remove_prefix(3);
  if (text.starts_with(' ')) text.remove_prefix(1);
  if (!text.starts_with('@')) return {};
  text.remove_prefix(1);
  const std::size_t end = first_white_space(text);
  return end == std::string_view::npos ? text : text.substr(0, end);
}

void for_each_doc_line_above(const syntax::SyntaxTree& tree, std::uint32_t comment,
                             const std::function<void(std::string_view)>& visit) {
  const syntax::TokenTable tokens = tree.tokens();
  bool newline_after = false;
  for (std::size_t at = comment; at-- > 0;) {
    const SyntaxKind kind = tokens.kind(at);
    if (kind == SyntaxKind::Whitespace) {
      newline_after = false;
    } else if (kind == SyntaxKind::Newline) {
      if (newline_after) return;
      newline_after = true;
    } else if (kind == SyntaxKind::Comment) {
      const std::string_view text = token_source(tree, at);
      if (!text.starts_with("---")) return;
      visit(text);
      newline_after = false;
    } else {
      return;
    }
  }
}

std::optional<syntax::SyntaxNode> function_below_comment(const syntax::SyntaxTree& tree, std::uint32_t comment) {
  const syntax::TokenTable tokens = tree.tokens();
  bool newline_seen = false;
  for (std::size_t at = std::size_t{comment} + 1; at < tokens.size(); ++at) {
    const SyntaxKind kind = tokens.kind(at);
    if (kind == SyntaxKind::Whitespace) continue;
    if (kind == SyntaxKind::Newline) {
      if (newline_seen) return std::nullopt;
      newline_seen = true;
      continue;
    }
    if (kind == SyntaxKind::Comment) {
      newline_seen = false;
      continue;
    }
    if (kind == SyntaxKind::EoF) return std::nullopt;
    const syntax::SyntaxToken token(&tree, static_cast<std::uint32_t>(at));
    const syntax::TextSize start = tokens.start(at);
    for (std::optional<syntax::SyntaxNode> node = token.parent(); node; node = node->parent()) {
      if (node_start(*node) != start) return std::nullopt;
      if (node->kind() == SyntaxKind::FunctionDefinition) return node;
      if (node->kind() == SyntaxKind::AssignStatement || node->kind() == SyntaxKind::LocalAssignStatement)
        return assigned_function(*node);
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::queries
