// One grouping of the tree's nodes by kind per runner pass, made from the shared pre-order
// listing so that each group keeps its order.
#include "engine/diagnostics/shared_nodes_by_kind.hpp"

#include <algorithm>
#include <cstddef>

namespace orvane::engine::diagnostics {

NodesByKind::NodesByKind(const syntax::SyntaxTree& tree)
    : order_(nodes_in_preorder(tree)), starts_(syntax::kSyntaxKindCount + 1, 0) {
  const NodeOrder& order = *order_;
  // A stable counting sort of the listing by kind, from the counts the listing kept.
  std::copy(order.kind_counts.begin(), order.kind_counts.end(), starts_.begin() + 1);
  for (std::size_t k = 1; k < starts_.size(); ++k) starts_[k] += starts_[k - 1];
  nodes_ = std::make_unique_for_overwrite<std::uint32_t[]>(order.size());
  positions_ = std::make_unique_for_overwrite<std::uint32_t[]>(order.size());
  // The next slots in a local table and the lists as plain pointers: a store into a list of
  // ids could otherwise be one into the heap table of slots, read again on every node.
  std::uint32_t next[syntax::kSyntaxKindCount];
  std::copy(starts_.begin(), starts_.end() - 1, next);
  std::uint32_t* const nodes = nodes_.get();
  std::uint32_t* const positions = positions_.get();
  const OrderedNode* const entries = order.data();
  const auto count = static_cast<std::uint32_t>(order.size());
  for (std::uint32_t position = 0; position < count; ++position) {
    const OrderedNode entry = entries[position];
    const std::uint32_t slot = next[static_cast<std::size_t>(entry.kind)]++;
    nodes[slot] = entry.index;
    positions[slot] = position;
  }
}

std::vector<std::uint32_t> NodesByKind::of_kinds(std::initializer_list<syntax::SyntaxKind> kinds) const {
  // The groups' listing positions merged pairwise (the rules name two to four kinds), then
  // read back as node indices.
  std::vector<std::uint32_t> positions;
  std::vector<std::uint32_t> merged;
  for (const syntax::SyntaxKind kind : kinds) {
    const auto k = static_cast<std::size_t>(kind);
    if (k + 1 >= starts_.size() || starts_[k] == starts_[k + 1]) continue;
    const std::uint32_t* const first = positions_.get() + starts_[k];
    const std::uint32_t* const last = positions_.get() + starts_[k + 1];
    // The first group met is taken whole: a merge with nothing would copy it one by one.
    if (positions.empty()) {
      positions.assign(first, last);
      continue;
    }
    merged.resize(positions.size() + static_cast<std::size_t>(last - first));
    std::merge(positions.begin(), positions.end(), first, last, merged.begin());
    positions.swap(merged);
  }
  const NodeOrder& order = *order_;
  for (std::uint32_t& entry : positions) entry = order[entry].index;
  return positions;
}

std::span<const std::uint32_t> NodesByKind::of(syntax::SyntaxKind kind) const noexcept {
  const auto k = static_cast<std::size_t>(kind);
  if (k + 1 >= starts_.size()) return {};
  return std::span<const std::uint32_t>(nodes_.get() + starts_[k], starts_[k + 1] - starts_[k]);
}

std::shared_ptr<const NodesByKind> nodes_by_kind(const syntax::SyntaxTree& tree) {
  return SharedNodesByKind::shared(
      tree, [](const syntax::SyntaxTree& t) { return std::make_shared<const NodesByKind>(t); });
}

}  // namespace orvane::engine::diagnostics
