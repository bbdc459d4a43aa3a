// Every type written in a `@type` annotation, a value's type comment or an inline `@as`
// comment goes through the annotation lowering, which reports what it cannot resolve;
// the types are dropped afterwards.
#include "engine/diagnostics/doc_type_references.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>

#include "engine/analysis/annotation_checks.hpp"
#include "engine/analysis/ir/node_comments.hpp"
#include "engine/analysis/syntax_walks.hpp"
#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/type_text.hpp"
#include "engine/diagnostics/shared_annotation_blocks.hpp"
#include "engine/diagnostics/shared_comment_list.hpp"
#include "engine/diagnostics/shared_nodes_by_kind.hpp"
#include "engine/diagnostics/shared_comment_lines.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

namespace ann = annotations;
using syntax::SyntaxKind;
using syntax::TextSize;

class References {
 public:
  References(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree, std::vector<Diagnostic>& out)
      : file_(file), tree_(tree), out_(out) {
    for (std::size_t i = 0; i < file.functions.size(); ++i) {
      const analysis::Function& f = file.functions[i];
      if (f.def_node.node_id) functions_.emplace(f.def_node.start, analysis::FunctionIndex(i));
    }
  }

  void run() {
    comments_ = comments_in_order(tree_);
    const std::vector<std::uint32_t> nodes = nodes_by_kind(tree_)->of_kinds(
        {SyntaxKind::AssignStatement, SyntaxKind::LocalAssignStatement, SyntaxKind::Field});
    for (const std::uint32_t index : nodes) {
      const syntax::SyntaxNode node(&tree_, index);
      switch (node.kind()) {
        case SyntaxKind::AssignStatement:
        case SyntaxKind::LocalAssignStatement:
          if (comment_within_reach(node)) statement(node);
          break;
        case SyntaxKind::Field:
          if (!comment_within_reach(node)) break;
          if (const auto comment = ann::find_type_annotation_comment(node))
            lower_list(comment->type_text, comment->comment_token, generics_of(node));
          break;
        default:
          break;
      }
    }
    const std::string_view source = tree_.source();
    for (const ListedComment& comment : comments_->comments) {
      const std::optional<std::string_view> text =
          ann::inline_as_type_text(source.substr(comment.start, comment.end - comment.start));
      if (!text) continue;
      lower(ann::parse_annotation_type(*text), {}, comment.start, comment.end);
    }
  }

 private:
  // Whether a comment lies where a type comment of the node (or of its values) could: inside
  // it, behind it before the line ends, or above it with no code in between. Without one
  // the node has no type comment and needs no reading.
  bool comment_within_reach(const syntax::SyntaxNode& node) {
    const std::optional<syntax::TextRange> range = node.text_range();
    if (!range) return true;
    const std::vector<ListedComment>& listed = comments_->comments;
    // The nodes come in pre-order, so their starts seldom go back: the first comment at or
    // after the start is found by moving on from the last one, and searched for otherwise.
    if (range->start < cursor_start_) {
      next_comment_ = static_cast<std::size_t>(
          std::lower_bound(listed.begin(), listed.end(), range->start,
                           [](const ListedComment& c, TextSize at) { return c.start < at; }) -
          listed.begin());
    } else {
      while (next_comment_ < listed.size() && listed[next_comment_].start < range->start) ++next_comment_;
    }
    cursor_start_ = range->start;
    const auto next = listed.begin() + static_cast<std::ptrdiff_t>(next_comment_);
    if (next != listed.end()) {
      const std::size_t line_end = tree_.source().find('\n', range->end);
      if (line_end == std::string_view::npos || next->start <= line_end) return true;
    }
    if (next == listed.begin()) return false;
    // The tokens between the comment before the node and the next one: code among them
    // ahead of the node cuts the node off from every comment above.
    const CommentGap& gap = next != listed.end() ? next->before : comments_->tail;
    return !gap.has_code || tree_.tokens().start(gap.first_code) >= range->start;
  }

  std::vector<ann::GenericDecl> generics_of(const syntax::SyntaxNode& node) const {
    std::vector<ann::GenericDecl> generics;
    const auto function = analysis::enclosing_function_of_node(tree_, node.index(), functions_);
    if (!function) return generics;
    for (const auto& raw : file_.function(*function).generic_constraints_raw)
      generics.push_back(ann::GenericDecl{raw.name, raw.constraint});
    return generics;
  }

  // Without a `---@type` line of its own the annotation is placed on the statement's first
  // ten bytes, kept inside the text and on a character boundary.
  syntax::TextRange type_line_range(const syntax::SyntaxNode& node) const {
    const std::shared_ptr<const CommentLines> lines = comment_lines_above(node);
    for (const analysis::ir::CommentLine& line : *lines)
      if (line.text.starts_with("---@type") || line.text.starts_with("--- @type"))
        return syntax::TextRange{line.start, line.end};
    const std::string_view source = tree_.source();
    const auto size = static_cast<TextSize>(source.size());
    const std::optional<syntax::TextRange> own = node.text_range();
    const TextSize start = std::min(own ? own->start : 0, size);
    TextSize end = static_cast<TextSize>(std::min<std::uint64_t>(std::uint64_t{start} + 10, size));
    while (end > start && end < size && (static_cast<unsigned char>(source[end]) & 0xC0) == 0x80) --end;
    return syntax::TextRange{start, end};
  }

  void statement(const syntax::SyntaxNode& node) {
    // The enclosing function's generics, looked up only for a type to lower.
    std::optional<std::vector<ann::GenericDecl>> found_generics;
    const auto generics = [&]() -> std::span<const ann::GenericDecl> {
      if (!found_generics) found_generics = generics_of(node);
      return *found_generics;
    };
    // Only a `@type` line gives the block a declared type: a class's field lines go unread.
    if (type_tag_above(node)) {
      // The block's other lines are not read: only its declared types are lowered here.
      const std::shared_ptr<const ann::DeclaredTypes> shared_declared = declared_types_of(node);
      const ann::DeclaredTypes& declared = *shared_declared;
      if (declared.first) {
        const syntax::TextRange range = type_line_range(node);
        lower(*declared.first, generics(), range.start, range.end);
        for (const ann::AnnotationType& type : declared.rest)
          lower(type, generics(), range.start, range.end);
      }
    }
    std::optional<syntax::SyntaxNode> values;
    for (const syntax::SyntaxElement child : node.children()) {
      if (child.is_node() && (child.kind() == SyntaxKind::ExpressionList || child.kind() == SyntaxKind::ArgumentList)) {
        values = child.as_node();
        break;
      }
    }
    if (values) {
      for (const syntax::SyntaxElement child : values->children()) {
        if (!child.is_node()) continue;
        if (const auto comment = ann::find_type_annotation_comment(child.as_node()))
          lower_list(comment->type_text, comment->comment_token, generics());
      }
      return;
    }
    if (const std::optional<std::uint32_t> token = ann::trailing_type_comment_token(node)) {
      const syntax::TextRange range = syntax::SyntaxToken(&tree_, *token).text_range();
      for (const ann::AnnotationType& type : ann::trailing_type_comment_types(node))
        lower(type, generics(), range.start, range.end);
    }
  }

  void lower_list(std::string_view text, std::uint32_t comment_token, std::span<const ann::GenericDecl> generics) {
    const syntax::TextRange range = syntax::SyntaxToken(&tree_, comment_token).text_range();
    for (const ann::AnnotationType& type : ann::parse_annotation_type_list(text))
      lower(type, generics, range.start, range.end);
  }

  void lower(const ann::AnnotationType& type, std::span<const ann::GenericDecl> generics, TextSize start,
             TextSize end) {
    analysis::report_annotation_problems(file_, type, generics, start, end, out_);
  }

  const analysis::FileAnalysis& file_;
  const syntax::SyntaxTree& tree_;
  std::vector<Diagnostic>& out_;
  analysis::OffsetMap<analysis::FunctionIndex> functions_;
  std::shared_ptr<const CommentList> comments_;
  // The first listed comment starting at or after `cursor_start_`, the last start asked.
  std::size_t next_comment_ = 0;
  TextSize cursor_start_ = 0;
};

}  // namespace

void DocTypeReferences::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                   std::vector<Diagnostic>& out) const {
  References(file, tree, out).run();
}

const DiagnosticRule& rule_doc_type_references() {
  static const DocTypeReferences rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
