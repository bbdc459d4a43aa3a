// Widening symbol-tree ranges so that every node covers its whole subtree.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace orvane::engine::config {

// Node needs `range.start`, `range.end` (unsigned) and `std::vector<Node>
// children`. Iterative post-order walk, so deep trees need no stack growth.
template <class Node>
void widen_symbol_ranges(std::vector<Node>& nodes) {
  struct Frame {
    std::vector<Node>* list;
    std::size_t next;
  };
  std::vector<Frame> stack{{&nodes, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next < top.list->size()) {
      Node& node = (*top.list)[top.next];
      stack.push_back(Frame{&node.children, 0});
      continue;
    }
    stack.pop_back();
    if (stack.empty()) break;
    // Every child of the parent is final: widen the parent.
    Frame& parent_frame = stack.back();
    Node& parent = (*parent_frame.list)[parent_frame.next];
    for (const Node& child : parent.children) {
      if (child.range.start < parent.range.start) parent.range.start = child.range.start;
      if (child.range.end > parent.range.end) parent.range.end = child.range.end;
    }
    ++parent_frame.next;
  }
}

}  // namespace orvane::engine::config
