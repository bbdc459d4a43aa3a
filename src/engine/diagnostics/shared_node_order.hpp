// Every node of a tree in pre-order with its kind, listed once per runner pass for the
// rules that visit the whole tree; outside a pass every call lists afresh.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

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
class SharedNodeOrder {
 public:
  explicit SharedNodeOrder(const syntax::SyntaxTree& tree);
  ~SharedNodeOrder();
  SharedNodeOrder(const SharedNodeOrder&) = delete;
  SharedNodeOrder& operator=(const SharedNodeOrder&) = delete;

 private:
  friend std::shared_ptr<const NodeOrder> nodes_in_preorder(const syntax::SyntaxTree& tree);
  const syntax::SyntaxTree* tree_;
  std::shared_ptr<const NodeOrder> order_;
  SharedNodeOrder* outer_;
};

std::shared_ptr<const NodeOrder> nodes_in_preorder(const syntax::SyntaxTree& tree);

}  // namespace orvane::engine::diagnostics
