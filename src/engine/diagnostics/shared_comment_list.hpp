// The file's comment tokens in order, each with what the tokens before it held, listed once
// per runner pass for the rules that read comment blocks; outside a pass every call lists afresh.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/diagnostics/pass_memo.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics {

// The tokens between two listed comments (or before the first, or after the last).
struct CommentGap {
  // A code token (neither white space, a line break nor a comment) is among them.
  bool has_code = false;
  // The first such token, when there is one.
  std::uint32_t first_code = 0;
  // An empty line (two line breaks with only white space between) comes before any code.
  bool empty_line_first = false;
};

struct ListedComment {
  std::uint32_t token;
  syntax::TextSize start;
  syntax::TextSize end;
  CommentGap before;
};

struct CommentList {
  std::vector<ListedComment> comments;
  // What follows the last comment up to the end of the file.
  CommentGap tail;
};

// While alive, the calls on this thread for `tree` share one list (the runner opens one per
// pass, so a list never outlives the tree it read).
using SharedCommentList = PassMemo<struct CommentListTag, std::shared_ptr<const CommentList>>;

std::shared_ptr<const CommentList> comments_in_order(const syntax::SyntaxTree& tree);

}  // namespace orvane::engine::diagnostics
