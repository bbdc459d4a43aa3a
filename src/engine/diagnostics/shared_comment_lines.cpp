// One reading of the comment lines above each node per runner pass.
#include "engine/diagnostics/shared_comment_lines.hpp"

namespace orvane::engine::diagnostics {

std::shared_ptr<const CommentLines> comment_lines_above(const syntax::SyntaxNode& node) {
  const auto read = [&] { return std::make_shared<const CommentLines>(analysis::ir::collect_node_comment_lines(node)); };
  auto* const kept = SharedCommentLines::state_for(node.tree());
  if (!kept) return read();
  std::shared_ptr<const CommentLines>& slot = (*kept)[node.index()];
  if (!slot) slot = read();
  return slot;
}

}  // namespace orvane::engine::diagnostics
