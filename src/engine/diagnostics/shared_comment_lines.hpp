// The doc-comment lines above a node, read once per runner pass however many rules ask for
// them; outside a pass every call reads afresh.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/analysis/ir/node_comments.hpp"
#include "engine/diagnostics/pass_memo.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics {

using CommentLines = std::vector<analysis::ir::CommentLine>;

// While alive, the calls on this thread for nodes of `tree` share one list per node.
using SharedCommentLines =
    PassMemo<struct CommentLinesTag, std::unordered_map<std::uint32_t, std::shared_ptr<const CommentLines>>>;

// `analysis::ir::collect_node_comment_lines(node)`, shared within a pass.
std::shared_ptr<const CommentLines> comment_lines_above(const syntax::SyntaxNode& node);

}  // namespace orvane::engine::diagnostics
