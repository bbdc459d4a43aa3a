// One pre-order listing of the tree's nodes per runner pass.
#include "engine/diagnostics/shared_node_order.hpp"

namespace orvane::engine::diagnostics {

namespace {

// Children pushed in reverse so that they are taken in source order, as the descendant
// walk of the tree takes them.
std::shared_ptr<const NodeOrder> list_nodes(const syntax::SyntaxTree& tree) {
  auto order = std::make_shared<NodeOrder>();
  if (tree.nodes().empty()) return order;
  order->reserve(tree.nodes().size());
  const auto& children = tree.children();
  std::vector<std::uint32_t> stack{tree.root().index()};
  while (!stack.empty()) {
    const std::uint32_t node = stack.back();
    stack.pop_back();
    order->push_back(OrderedNode{node, tree.node_kind(node)});
    const syntax::NodeRecord& record = tree.node_record(node);
    for (std::uint32_t i = record.children_len; i-- > 0;) {
      const syntax::ChildEntry entry = children[record.children_start + i];
      if (!entry.is_token()) stack.push_back(entry.index());
    }
  }
  return order;
}

}  // namespace

std::shared_ptr<const NodeOrder> nodes_in_preorder(const syntax::SyntaxTree& tree) {
  return SharedNodeOrder::shared(tree, list_nodes);
}

}  // namespace orvane::engine::diagnostics
