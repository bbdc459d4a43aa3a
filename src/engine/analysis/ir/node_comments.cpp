// Comments before block items and nodes, read over the flat token array.
#include "engine/analysis/ir/node_comments.hpp"

#include <algorithm>
#include <string_view>

#include "engine/analysis/ir/cast_comments.hpp"
#include "engine/annotations/comment_lines.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/type_text.hpp"

namespace orvane::engine::analysis::ir {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

bool is_blank_kind(SyntaxKind k) { return k == SyntaxKind::Whitespace || k == SyntaxKind::Newline; }

std::string_view token_text(const syntax::SyntaxTree& tree, std::size_t t) {
  const syntax::TokenTable tokens = tree.tokens();
  return tree.source().substr(tokens.start(t), tokens.end(t) - tokens.start(t));
}

enum class DocLine : std::uint8_t { Collect, Pass, Stop };

DocLine classify_doc_line(std::string_view text) {
  if (text.starts_with("---@") || text.starts_with("--- @")) return DocLine::Collect;
  if (!text.starts_with("---")) return DocLine::Stop;
  const std::size_t first = text.find_first_not_of(" \t", 3);
  if (first != std::string_view::npos && text[first] == '|') return DocLine::Collect;
  return DocLine::Pass;
}

}  // namespace

bool on_own_line(const syntax::TokenTable& tokens, std::size_t t) {
  while (t > 0) {
    const SyntaxKind k = tokens.kind(t - 1);
    if (k == SyntaxKind::Newline) return true;
    if (k != SyntaxKind::Whitespace) return false;
    --t;
  }
  return true;
}

std::vector<CommentLine> collect_node_comment_lines(const SyntaxNode& node) {
  std::vector<CommentLine> lines;
  const std::optional<syntax::SyntaxToken> first = node.first_token();
  if (!first) return lines;
  const syntax::SyntaxTree& tree = node.tree();
  const syntax::TokenTable tokens = tree.tokens();
  for (std::size_t i = first->index(); i > 0; --i) {
    const std::size_t t = i - 1;
    const SyntaxKind k = tokens.kind(t);
    if (is_blank_kind(k)) continue;
    if (k != SyntaxKind::Comment) break;
    const std::string_view text = token_text(tree, t);
    const DocLine kind = classify_doc_line(text);
    if (kind == DocLine::Stop) break;
    if (kind == DocLine::Collect) lines.push_back(CommentLine{std::string(text), tokens.start(t), tokens.end(t)});
  }
  std::reverse(lines.begin(), lines.end());
  return lines;
}

void apply_preceding_cast_comments(AnalysisContext& ctx, const SyntaxNode& item, ScopeIndex scope) {
  apply_preceding_cast_comments(ctx, item.tree(), item.first_token(), scope);
}

void apply_preceding_cast_comments(AnalysisContext& ctx, const syntax::SyntaxTree& tree,
                                   const std::optional<syntax::SyntaxToken>& first, ScopeIndex scope) {
  std::vector<CastComment> comments;
  if (first) {
    const syntax::TokenTable tokens = tree.tokens();
    for (std::size_t i = first->index(); i > 0; --i) {
      const std::size_t t = i - 1;
      const SyntaxKind k = tokens.kind(t);
      if (is_blank_kind(k)) continue;
      if (k != SyntaxKind::Comment || !on_own_line(tokens, t)) break;
      const std::string_view text = token_text(tree, t);
      if (annotations::is_cast_comment(text)) comments.push_back(CastComment{std::string(text), tokens.start(t)});
    }
  }
  std::reverse(comments.begin(), comments.end());
  apply_cast_comments(ctx, comments, scope);
}

std::optional<annotations::AnnotationType> find_child_annotation_nodes(const SyntaxNode& table_constructor) {
  bool after_brace = false;
  for (const syntax::SyntaxElement child : table_constructor.children()) {
    const SyntaxKind k = child.kind();
    if (!after_brace) {
      after_brace = child.is_token() && k == SyntaxKind::LeftCurlyBracket;
      continue;
    }
    if (child.is_token() && k == SyntaxKind::Whitespace) continue;
    if (!child.is_token() || k != SyntaxKind::Comment) return std::nullopt;
    std::string_view text = child.as_token().text();
    text.remove_prefix(std::min(text.find_first_not_of('-'), text.size()));
    const std::size_t from = text.find_first_not_of(" \t\r\n");
    if (from == std::string_view::npos) return std::nullopt;
    text = text.substr(from, text.find_last_not_of(" \t\r\n") + 1 - from);
    if (!text.starts_with("@type")) return std::nullopt;
    const std::string_view type_text = annotations::take_type_expression(text.substr(5));
    if (type_text.empty()) return std::nullopt;
    return annotations::parse_annotation_type(type_text);
  }
  return std::nullopt;
}

bool value_has_declared_type(const annotations::AnnotationBlock& block, std::size_t trailing_types,
                             std::size_t position, const std::optional<SyntaxNode>& value) {
  if (block.type_name && !block.is_enum) return true;
  if (block.declared_type && (position == 0 || position - 1 < block.declared_type_rest.size())) return true;
  if (trailing_types != 0 || !value) return trailing_types != 0 && position < trailing_types;
  if (annotations::annotation_type_of_comment(*value)) return true;
  return value->kind() == SyntaxKind::TableConstructor && find_child_annotation_nodes(*value).has_value();
}

}  // namespace orvane::engine::analysis::ir
