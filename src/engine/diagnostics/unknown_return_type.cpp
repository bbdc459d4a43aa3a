// Declared returns are reported on their `---@return` lines; returned values on the
// expression of the return statement that gives them.
#include "engine/diagnostics/unknown_return_type.hpp"

#include <string>

#include "engine/analysis/ir/node_comments.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/untyped_versions.hpp"
#include "engine/diagnostics/shared_comment_lines.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using syntax::SyntaxKind;

// The tag is 10 characters long, or 11 with a space after the dashes, and the remainder must start
// with a space or tab. So `---@return string` passes, while `---@returns string` leaves "s string"
// and is refused, as is a bare `---@return` with nothing after it.
bool is_return_line(std::string_view text) {
  std::string_view rest;
  if (text.starts_with("---@return")) {
    rest = text.substr(10);
  } else if (text.starts_with("--- @return")) {
    rest = text.substr(11);
  } else {
    return false;
  }
  return !rest.empty() && (rest.front() == ' ' || rest.front() == '\t');
}

// A declared return type's phrase: only `any` and `any?` count.
const char* declared_phrase(const core::ValueType& type) { return untyped_phrase(std::optional(type), true); }

}  // namespace

// Serves both passes of `check_file`: values returned by functions and the value returned by the
// file itself. An absent or out-of-range node id ends the call without a report, because the id is
// used as an index into the tree's nodes.
void push_return_value_diagnostic(const syntax::SyntaxTree& tree, std::optional<core::NodeId> node_id,
                                  std::uint64_t position, const char* phrase, std::vector<Diagnostic>& out) {
  if (!node_id || node_id->value() >= tree.nodes().size()) return;
  const syntax::SyntaxNode node(&tree, static_cast<std::uint32_t>(node_id->value()));
  if (node.kind() != SyntaxKind::ReturnStatement) return;
  std::optional<syntax::SyntaxNode> list;
  for (const syntax::SyntaxElement child : node.children()) {
    // The returned values may sit under either list kind, and the first such child is taken.
    if (child.is_token() || (child.kind() != SyntaxKind::ExpressionList && child.kind() != SyntaxKind::ArgumentList))
      continue;
    list = child.as_node();
    break;
  }
  if (!list) return;
  std::vector<syntax::SyntaxNode> exprs;
  for (const syntax::SyntaxElement child : list->children())
    if (child.is_node()) exprs.push_back(child.as_node());
  // This exit also protects the `exprs.back()` below, which is undefined on an empty vector.
  if (exprs.empty()) return;
  // A last expression such as a call can supply several values, so later positions fall back to
  // it: for `return a, f()`, position 0 gives `a`, while positions 1 and 2 both give `f()`.
  const syntax::SyntaxNode expr = position < exprs.size() ? exprs[position] : exprs.back();
  const std::optional<syntax::TextRange> own = expr.text_range();
  const syntax::TextSize start = own ? own->start : 0;
  syntax::TextSize end = own ? own->end : 0;
  // The end of the last token that is neither whitespace nor a newline.
  if (const std::optional<syntax::SyntaxToken> last = expr.last_token()) {
    // Walks back from the expression's last token. The test runs before the decrement, so the
    // first pass sees `last->index()` itself, token 0 is still visited, and the unsigned counter
    // never wraps inside the body.
    for (std::uint32_t i = last->index() + 1; i-- > 0;) {
      const syntax::SyntaxToken token(&tree, i);
      const syntax::TextRange range = token.text_range();
      // Once a token ends at or before the expression's start, nothing but blank tokens was found
      // inside it, and `end` keeps the node's own value.
      if (range.end <= start) break;
      if (token.kind() != SyntaxKind::Whitespace && token.kind() != SyntaxKind::Newline) {
        end = range.end;
        break;
      }
    }
  }
  push_diagnostic(codes::UNKNOWN_RETURN_TYPE, out, std::string("return value ") + phrase, start, end);
}

void UnknownReturnType::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                   std::vector<Diagnostic>& out) const {
  if (file.is_meta_file) return;
  for (std::size_t index = 0; index < file.functions.size(); ++index) {
    const analysis::Function& f = file.functions[index];
    // The id check must come before `node` is built from it. A function marked as explicitly
    // returning nothing is skipped for both declared and returned values.
    if (f.explicit_void_return || !f.def_node.node_id || f.def_node.node_id->value() >= tree.nodes().size()) continue;
    const syntax::SyntaxNode node(&tree, static_cast<std::uint32_t>(f.def_node.node_id->value()));
    std::vector<syntax::TextRange> lines;
    // The shared pointer is held in a local so that the lines stay alive while the loop below
    // reads them.
    const std::shared_ptr<const CommentLines> above = comment_lines_above(node);
    for (const analysis::ir::CommentLine& line : *above)
      if (is_return_line(line.text)) lines.push_back(syntax::TextRange{line.start, line.end});
    for (std::size_t i = 0; i < f.return_annotations.size(); ++i) {
      const char* phrase = declared_phrase(f.return_annotations[i]);
      if (!phrase) continue;
      std::optional<syntax::TextRange> range;
      // Lines and annotations are paired by position only when their counts agree. With three
      // annotations and two lines, every report goes to the first line; with no lines at all, it
      // goes to the function's first token.
      if (lines.size() == f.return_annotations.size()) {
        range = lines[i];
      } else if (!lines.empty()) {
        range = lines.front();
      } else if (const std::optional<syntax::SyntaxToken> first = node.first_token()) {
        range = first->text_range();
      }
      if (!range) continue;
      // Unlabelled values are numbered from one, so index 0 reads "return value 1".
      const std::string label = i < f.return_labels.size() && f.return_labels[i]
                                    ? "return value '" + *f.return_labels[i] + "'"
                                    : "return value " + std::to_string(i + 1);
      push_diagnostic(codes::UNKNOWN_RETURN_TYPE, out, label + " " + phrase, range->start, range->end);
    }
    for (const analysis::SymbolIndex slot : f.rets) {
      const analysis::Symbol& symbol = file.symbol(slot);
      const auto* ret = symbol.name.function_ret();
      if (!ret) continue;
      // Each version with a source is judged by itself, so a function with several return
      // statements can get one report per statement for the same `ret->index`.
      for (const analysis::SymbolVersion& v : symbol.versions) {
        if (!v.source) continue;
        if (const char* phrase = untyped_phrase(v.resolved, false))
          push_return_value_diagnostic(tree, v.def.node_id, ret->index, phrase, out);
      }
    }
  }
  // File returns are symbols outside any function's `rets`, hence this separate pass. Just the
  // first version is judged, and the report covers the first returned expression.
  for (std::size_t i = 0; i < file.symbols.size(); ++i) {
    const analysis::Symbol& symbol = file.symbols[i];
    if (symbol.name.kind() != analysis::SymbolNameKind::FileReturn || symbol.versions.empty()) continue;
    const analysis::SymbolVersion& first = symbol.versions.front();
    if (const char* phrase = untyped_phrase(first.resolved, true))
      push_return_value_diagnostic(tree, first.def.node_id, 0, phrase, out);
  }
}

const DiagnosticRule& rule_unknown_return_type() {
  static const UnknownReturnType rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
