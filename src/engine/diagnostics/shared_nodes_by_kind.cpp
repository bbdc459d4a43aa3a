// One grouping of the tree's nodes by kind per runner pass, made from the shared pre-order
// listing so that each group keeps its order.
#include "engine/diagnostics/shared_nodes_by_kind.hpp"

#include <cstddef>

#include "engine/diagnostics/shared_node_order.hpp"

namespace orvane::engine::diagnostics {

NodesByKind::NodesByKind(const syntax::SyntaxTree& tree) : starts_(syntax::kSyntaxKindCount + 1, 0) {
  const std::shared_ptr<const NodeOrder> order = nodes_in_preorder(tree);
  // Counted first, then placed: a stable counting sort of the listing by kind.
  for (const OrderedNode& node : *order) ++starts_[static_cast<std::size_t>(node.kind) + 1];
  for (std::size_t k = 1; k < starts_.size(); ++k) starts_[k] += starts_[k - 1];
  nodes_.resize(order->size());
  std::vector<std::uint32_t> next(starts_.begin(), starts_.end() - 1);
  for (const OrderedNode& node : *order) nodes_[next[static_cast<std::size_t>(node.kind)]++] = node.index;
}

std::span<const std::uint32_t> NodesByKind::of(syntax::SyntaxKind kind) const noexcept {
  const auto k = static_cast<std::size_t>(kind);
  if (k + 1 >= starts_.size()) return {};
  return std::span<const std::uint32_t>(nodes_).subspan(starts_[k], starts_[k + 1] - starts_[k]);
}

std::shared_ptr<const NodesByKind> nodes_by_kind(const syntax::SyntaxTree& tree) {
  return SharedNodesByKind::shared(
      tree, [](const syntax::SyntaxTree& t) { return std::make_shared<const NodesByKind>(t); });
}

}  // namespace orvane::engine::diagnostics
