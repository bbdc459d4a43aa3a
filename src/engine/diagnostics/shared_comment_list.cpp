// One listing of the file's comment tokens per runner pass.
#include "engine/diagnostics/shared_comment_list.hpp"

#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using syntax::SyntaxKind;

// Reads the kinds in place: one pass over the token table, which the rules used to make
// once each.
std::shared_ptr<const CommentList> list_comments(const syntax::SyntaxTree& tree) {
  auto list = std::make_shared<CommentList>();
  const syntax::TokenTable tokens = tree.tokens();
  const std::size_t count = tokens.size();
  CommentGap gap;
  bool after_newline = false;
  for (std::size_t i = 0; i < count; ++i) {
    // Once code came, nothing but the next comment changes what is recorded: the tokens up
    // to it are passed over by kind alone.
    if (gap.has_code) {
      while (i < count && tokens.kind(i) != SyntaxKind::Comment) ++i;
      if (i == count) break;
    }
    switch (tokens.kind(i)) {
      case SyntaxKind::Whitespace:
        break;
      case SyntaxKind::Newline:
        if (after_newline && !gap.has_code) gap.empty_line_first = true;
        after_newline = true;
        break;
      case SyntaxKind::Comment:
        list->comments.push_back(ListedComment{static_cast<std::uint32_t>(i), tokens.start(i), tokens.end(i), gap});
        gap = CommentGap{};
        after_newline = false;
        break;
      default:
        if (!gap.has_code) {
          gap.has_code = true;
          gap.first_code = static_cast<std::uint32_t>(i);
        }
        after_newline = false;
        break;
    }
  }
  list->tail = gap;
  return list;
}

}  // namespace

std::shared_ptr<const CommentList> comments_in_order(const syntax::SyntaxTree& tree) {
  return SharedCommentList::shared(tree, list_comments);
}

}  // namespace orvane::engine::diagnostics
