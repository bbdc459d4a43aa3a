// Every node of a tree in pre-order with its kind, listed once per runner pass for the
// rules that visit the whole tree; outside a pass every call lists afresh.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/diagnostics/pass_memo.hpp"
#include "syntax/syntax_kind.hpp"
#include "syntax/tree.hpp"
#include "syntax/tree_vector.hpp"

namespace orvane::engine::diagnostics {

struct OrderedNode {
  std::uint32_t index;
  syntax::SyntaxKind kind;
};

// The nodes `tree.root().descendant_nodes()` visits, in the same order, with how many of
// each kind the list holds: the grouping by kind sizes its groups from them, counted while
// listing instead of in a second pass over the list. Its resize leaves new entries unset: the
// listing sizes it for every node and then writes each entry it keeps.
struct NodeOrder : std::vector<OrderedNode, syntax::NoInitAllocator<OrderedNode>> {
  std::array<std::uint32_t, syntax::kSyntaxKindCount> kind_counts{};
};

// While alive, the calls on this thread for `tree` share one list (the runner opens one
// per pass, so a list never outlives the tree it read).
using SharedNodeOrder = PassMemo<struct NodeOrderTag, std::shared_ptr<const NodeOrder>>;

std::shared_ptr<const NodeOrder> nodes_in_preorder(const syntax::SyntaxTree& tree);

}  // namespace orvane::engine::diagnostics
