// Collecting the doc-comment run directly above a node into an AnnotationBlock.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/comment_lines.hpp"
#include "engine/annotations/description.hpp"
#include "engine/annotations/text_scan.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

using syntax::SyntaxKind;

namespace {

// Nothing but white space between the token and the previous line break (or the start of the file).
bool starts_line(const syntax::TokenTable& tokens, std::size_t i) {
  while (i > 0) {
    --i;
    if (tokens[i].kind == SyntaxKind::Whitespace) continue;
    return tokens[i].kind == SyntaxKind::Newline;
  }
  return true;
}

bool is_class_line(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == '-') ++i;
  std::string_view rest = text::trim(text.substr(i));
  return text::starts_with(rest, "@class") || text::starts_with(rest, "@enum");
}

}  // namespace

AnnotationBlock collect_annotation_block(const syntax::SyntaxNode& node) {
  auto first = node.first_token();
  if (!first) return AnnotationBlock{};
  const syntax::SyntaxTree& tree = node.tree();
  const auto& tokens = tree.tokens();
  std::string_view source = tree.source();
  std::vector<std::string_view> annotation_lines;
  std::vector<std::string_view> prose_lines;
  std::optional<syntax::TextSize> class_line;
  bool passed_newline = false;
  for (std::size_t i = first->index(); i-- > 0;) {
    const syntax::TokenData& t = tokens[i];
    if (t.kind == SyntaxKind::Whitespace) continue;
    if (t.kind == SyntaxKind::Newline) {
      if (passed_newline) break;
      passed_newline = true;
      continue;
    }
    if (t.kind != SyntaxKind::Comment || !starts_line(tokens, i)) break;
    passed_newline = false;
    std::string_view text = source.substr(t.start, t.end - t.start);
    if (text.size() > 2 && is_annotation_line(text)) {
      annotation_lines.push_back(text);
      if (!class_line && is_class_line(text)) class_line = t.start;
    } else if (text::starts_with(text, "---") && (text.size() == 3 || text[3] != '-')) {
      std::string_view rest = text.substr(3);
      if (text::starts_with(rest, " ")) rest.remove_prefix(1);
      prose_lines.push_back(rest);
    }
  }
  std::reverse(annotation_lines.begin(), annotation_lines.end());
  std::reverse(prose_lines.begin(), prose_lines.end());
  AnnotationBlock block = parse_annotation_lines(annotation_lines);
  block.description = description_from_doc_lines(prose_lines);
  block.class_line_start = class_line;
  return block;
}

}  // namespace orvane::engine::annotations
