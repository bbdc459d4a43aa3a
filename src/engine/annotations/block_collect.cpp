// Collecting the doc-comment run directly above a node into an AnnotationBlock.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/comment_lines.hpp"
#include "engine/annotations/description.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/tag_parser.hpp"
#include "engine/annotations/text_scan.hpp"
#include "syntax/significant_tokens.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

using syntax::SyntaxKind;

namespace {

// Nothing but white space between the token and the previous line break (or the start of the file).
bool starts_line(const syntax::TokenTable& tokens, std::size_t i) {
  while (i > 0) {
    --i;
    if (tokens.kind(i) == SyntaxKind::Whitespace) continue;
    return tokens.kind(i) == SyntaxKind::Newline;
  }
  return true;
}

}  // namespace

namespace {

// Calls `visit(token start, text)` for each comment of the run directly above the node, bottom
// up, while it returns true; a blank line or a token other than a comment that begins its line
// ends the run.
template <class Visit>
void for_each_comment_above(const syntax::SyntaxTree& tree, std::uint32_t first, const Visit& visit) {
  const auto& tokens = tree.tokens();
  std::string_view source = tree.source();
  bool passed_newline = false;
  for (std::size_t i = first; i-- > 0;) {
    const SyntaxKind kind = tokens.kind(i);
    if (kind == SyntaxKind::Whitespace) continue;
    if (kind == SyntaxKind::Newline) {
      if (passed_newline) break;
      passed_newline = true;
      continue;
    }
    if (kind != SyntaxKind::Comment || !starts_line(tokens, i)) break;
    passed_newline = false;
    const syntax::TextSize start = tokens.start(i);
    if (!visit(start, source.substr(start, tokens.end(i) - start))) return;
  }
}

template <class Visit>
void for_each_comment_above(const syntax::SyntaxNode& node, const Visit& visit) {
  // Asked of nearly every statement: the first token by one path down the tree.
  if (const std::optional<std::uint32_t> first = syntax::subtree_first_token(node)) {
    for_each_comment_above(node.tree(), *first, visit);
  }
}

}  // namespace

bool has_comment_run_above(const syntax::SyntaxNode& node) {
  const std::optional<std::uint32_t> first = syntax::subtree_first_token(node);
  return first && has_comment_run_above(node.tree(), *first);
}

bool has_comment_run_above(const syntax::SyntaxTree& tree, std::uint32_t first_token) {
  bool found = false;
  for_each_comment_above(tree, first_token, [&](syntax::TextSize, std::string_view) {
    found = true;
    return false;
  });
  return found;
}

AnnotationBlock collect_annotation_block(const syntax::SyntaxNode& node) {
  // The line lists are borrowed from the thread and handed back, so their blocks serve every
  // comment run; a call made while they are out finds none and makes its own.
  thread_local std::vector<std::string_view> spare_annotation_lines;
  thread_local std::vector<std::string_view> spare_prose_lines;
  std::vector<std::string_view> annotation_lines = std::move(spare_annotation_lines);
  std::vector<std::string_view> prose_lines = std::move(spare_prose_lines);
  annotation_lines.clear();
  prose_lines.clear();
  std::optional<syntax::TextSize> class_line;
  for_each_comment_above(node, [&](syntax::TextSize start, std::string_view text) {
    // The tag is read once: what follows the line's dashes and blanks says both that it is an
    // annotation line and whether it declares a class.
    if (const std::string_view tag = text.size() > 2 ? annotation_line_tag(text) : std::string_view(); !tag.empty()) {
      annotation_lines.push_back(text);
      if (!class_line && (text::starts_with(tag, "@class") || text::starts_with(tag, "@enum"))) class_line = start;
    } else if (text::starts_with(text, "---") && (text.size() == 3 || text[3] != '-')) {
      std::string_view rest = text.substr(3);
      if (text::starts_with(rest, " ")) rest.remove_prefix(1);
      prose_lines.push_back(rest);
    }
    return true;
  });
  std::reverse(annotation_lines.begin(), annotation_lines.end());
  std::reverse(prose_lines.begin(), prose_lines.end());
  AnnotationBlock block = parse_annotation_lines(annotation_lines);
  block.description = description_from_doc_lines(prose_lines);
  block.class_line_start = class_line;
  spare_annotation_lines = std::move(annotation_lines);
  spare_prose_lines = std::move(prose_lines);
  return block;
}

DeclaredTypes collect_declared_types(const syntax::SyntaxNode& node) {
  // Each `@type` line overwrites what an earlier one gave, so the lowest line that names a
  // type decides: the run is read bottom up, as it is walked, up to that line.
  DeclaredTypes out;
  for_each_comment_above(node, [&](syntax::TextSize, std::string_view text) {
    return !(text.size() > 2 && is_annotation_line(text) && tags::declared_types_of_line(text, out));
  });
  return out;
}

}  // namespace orvane::engine::annotations
