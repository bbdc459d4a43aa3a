// One listing of the file's comment tokens per runner pass.
#include "engine/diagnostics/shared_comment_list.hpp"

#include <cstring>
#include <span>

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
  // The kinds are one byte each: a run up to the next comment is found by a byte search.
  const std::span<const SyntaxKind> kinds = tokens.kinds();
  static_assert(sizeof(SyntaxKind) == 1);
  CommentGap gap;
  bool after_newline = false;
  for (std::size_t i = 0; i < count; ++i) {
    // Once code came, nothing but the next comment changes what is recorded: the tokens up
    // to it are passed over by kind alone.
    if (gap.has_code) {
      const void* found = std::memchr(kinds.data() + i, static_cast<int>(SyntaxKind::Comment), count - i);
      if (!found) break;
      i = static_cast<std::size_t>(static_cast<const SyntaxKind*>(found) - kinds.data());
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
