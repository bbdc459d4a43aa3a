// One pass over the comments: a comment block ends at an empty line or at code, and its
// `@field` lines need a `@class` or `@enum` line of the same block.
#include "engine/diagnostics/doc_field_no_class.hpp"

#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/shared_comment_list.hpp"

namespace orvane::engine::diagnostics {

namespace {

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The tag part of an annotation comment ("@field x T"), or nothing.
std::optional<std::string_view> annotation_rest(std::string_view text) {
  const bool tagged = (text.size() > 3 && text.starts_with("---@")) || (text.size() > 4 && text.starts_with("--- @"));
  if (!tagged) return std::nullopt;
  std::size_t i = 0;
  while (i < text.size() && text[i] == '-') ++i;
  while (i < text.size() && is_ascii_space(text[i])) ++i;
  return text.substr(i);
}

}  // namespace

void DocFieldNoClass::check_file(const analysis::FileAnalysis& /*file*/, const syntax::SyntaxTree& tree,
                                 std::vector<Diagnostic>& out) const {
  std::vector<syntax::TextRange> pending;
  bool class_seen = false;
  const auto end_block = [&] {
    if (!class_seen)
      for (const syntax::TextRange& range : pending)
        push_diagnostic(codes::DOC_FIELD_NO_CLASS, out, "@field without a preceding @class annotation", range.start,
                        range.end);
    pending.clear();
    class_seen = false;
  };
  const std::string_view source = tree.source();
  const std::shared_ptr<const CommentList> comments = comments_in_order(tree);
  for (const ListedComment& comment : comments->comments) {
    if (comment.before.has_code || comment.before.empty_line_first) end_block();
    if (const std::optional<std::string_view> rest =
            annotation_rest(source.substr(comment.start, comment.end - comment.start))) {
      if ((rest->size() > 5 && (rest->starts_with("@class") || rest->starts_with("@enum"))) || *rest == "@enum") {
        class_seen = true;
      } else if (rest->size() > 5 && rest->starts_with("@field")) {
        pending.push_back(syntax::TextRange{comment.start, comment.end});
      }
    }
  }
  end_block();
}

const DiagnosticRule& rule_doc_field_no_class() {
  static const DocFieldNoClass rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
