// One pre-order listing of the tree's nodes per runner pass.
#include "engine/diagnostics/shared_node_order.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "syntax/tree_accessors.hpp"

namespace orvane::engine::diagnostics {

namespace {

// The plain walk, for a malformed tree that reaches a node twice.
std::shared_ptr<const NodeOrder> list_nodes_slowly(const syntax::SyntaxTree& tree) {
  auto order = std::make_shared<NodeOrder>();
  const auto& children = tree.children();
  std::vector<std::uint32_t> stack{tree.root().index()};
  while (!stack.empty()) {
    const std::uint32_t node = stack.back();
    stack.pop_back();
    const syntax::SyntaxKind kind = tree.node_kind(node);
    order->push_back(OrderedNode{node, kind});
    ++order->kind_counts[static_cast<std::size_t>(kind)];
    const syntax::NodeRecord& record = tree.node_record(node);
    for (std::uint32_t i = record.children_len; i-- > 0;) {
      const syntax::ChildEntry entry = children[record.children_start + i];
      if (!entry.is_token()) stack.push_back(entry.index());
    }
  }
  return order;
}

// How far ahead of the walk the node records and child entries are asked for.
constexpr std::size_t NODES_AHEAD = 64;
constexpr std::size_t CHILDREN_AHEAD = 256;

// A prefetch never faults, so the entries ahead are asked for without testing the tables'
// ends: near the end of a walk it names bytes past them, which costs less than two tests
// and the registers they hold on every node. The address is worked out as an integer, since
// a pointer past the end of an array may not be formed.
[[gnu::always_inline]] inline void prefetch_ahead(const void* table, std::size_t bytes) {
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(table) + bytes));
}

// Children pushed in reverse so that they are taken in source order, as the descendant
// walk of the tree takes them. Everything the loop reads or writes is held in locals (the
// tree's arrays as raw tables, the list and the stack as plain pointers): a kind is a byte,
// and a store of one would make the compiler read every container's bounds again.
std::shared_ptr<const NodeOrder> list_nodes(const syntax::SyntaxTree& tree) {
  auto order = std::make_shared<NodeOrder>();
  const syntax::NodeTable nodes = tree.nodes();
  const std::size_t count = nodes.size();
  if (count == 0) return order;
  // In a tree every node is listed and stacked once: both hold `count` entries at most.
  order->resize(count);
  OrderedNode* const out = order->data();
  const auto stack = std::make_unique_for_overwrite<std::uint32_t[]>(count);
  const syntax::ChildEntry* const children = tree.children().data();
  const syntax::NodeRecord* const records = &tree.node_record(0);
  // A local table: its stores cannot alias the lists the loop reads.
  std::uint32_t counts[syntax::kSyntaxKindCount] = {};
  std::size_t depth = 0;
  std::size_t listed = 0;
  stack[depth++] = tree.root().index();
  while (depth > 0) {
    const std::uint32_t node = stack[--depth];
    if (node >= count) [[unlikely]] tree.node_record(node);  // stops on the bad index
    // The pre-order mostly climbs through both tables, but by steps too uneven for the
    // hardware to follow, and the analysis has pushed the tree out of the cache: each is
    // asked for ahead of the walk.
    prefetch_ahead(records, (node + NODES_AHEAD) * sizeof(syntax::NodeRecord));
    const syntax::NodeData data = nodes[node];
    prefetch_ahead(children, (data.children_start + CHILDREN_AHEAD) * sizeof(syntax::ChildEntry));
    // A node met twice (no tree does that) would overrun the lists: listed the slow way.
    if (listed == count || depth + data.children_len > count) [[unlikely]] return list_nodes_slowly(tree);
    out[listed++] = OrderedNode{node, data.kind};
    ++counts[static_cast<std::size_t>(data.kind)];
    const syntax::ChildEntry* const first = children + data.children_start;
    for (const syntax::ChildEntry* entry = first + data.children_len; entry != first;) {
      --entry;
      if (!entry->is_token()) stack[depth++] = entry->index();
    }
  }
  order->resize(listed);
  std::copy(std::begin(counts), std::end(counts), order->kind_counts.begin());
  return order;
}

}  // namespace

std::shared_ptr<const NodeOrder> nodes_in_preorder(const syntax::SyntaxTree& tree) {
  return SharedNodeOrder::shared(tree, list_nodes);
}

}  // namespace orvane::engine::diagnostics
