// The tree's nodes grouped by kind, each group in pre-order, listed once per runner pass for
// the rules that look at a few kinds only; outside a pass every call lists afresh.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "engine/diagnostics/pass_memo.hpp"
#include "engine/diagnostics/shared_node_order.hpp"
#include "syntax/syntax_kind.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics {

class NodesByKind {
 public:
  explicit NodesByKind(const syntax::SyntaxTree& tree);
  // The indices of the nodes of `kind`, in the order the descendant walk meets them.
  std::span<const std::uint32_t> of(syntax::SyntaxKind kind) const noexcept;
  // The nodes of any of `kinds` (each named once), in the order the descendant walk meets them.
  std::vector<std::uint32_t> of_kinds(std::initializer_list<syntax::SyntaxKind> kinds) const;

 private:
  std::shared_ptr<const NodeOrder> order_;
  // Group k is nodes_[starts_[k] .. starts_[k + 1]); positions_ holds where in `order_`
  // each entry stands, so that groups can be merged back into pre-order.
  // Both arrays are filled whole by the grouping, so they are made without zeroing.
  std::vector<std::uint32_t> starts_;
  std::unique_ptr<std::uint32_t[]> nodes_;
  std::unique_ptr<std::uint32_t[]> positions_;
};

// While alive, the calls on this thread for `tree` share one grouping (the runner opens one
// per pass, so a grouping never outlives the tree it read).
using SharedNodesByKind = PassMemo<struct NodesByKindTag, std::shared_ptr<const NodesByKind>>;

std::shared_ptr<const NodesByKind> nodes_by_kind(const syntax::SyntaxTree& tree);

}  // namespace orvane::engine::diagnostics
