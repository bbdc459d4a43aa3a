// Every node of a tree in pre-order with its kind, listed once per runner pass for the
// rules that visit the whole tree; outside a pass every call lists afresh.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/diagnostics/pass_memo.hpp"
#include "syntax/syntax_kind.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics {

struct OrderedNode {
  std::uint32_t index;
  syntax::SyntaxKind kind;
};

// The nodes `tree.root().descendant_nodes()` visits, in the same order.
using NodeOrder = std::vector<OrderedNode>;

// While alive, the calls on this thread for `tree` share one list (the runner opens one
// per pass, so a list never outlives the tree it read).
using SharedNodeOrder = PassMemo<struct NodeOrderTag, std::shared_ptr<const NodeOrder>>;

std::shared_ptr<const NodeOrder> nodes_in_preorder(const syntax::SyntaxTree& tree);

}  // namespace orvane::engine::diagnostics
