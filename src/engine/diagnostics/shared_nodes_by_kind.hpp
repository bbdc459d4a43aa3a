// The tree's nodes grouped by kind, each group in pre-order, listed once per runner pass for
// the rules that look at a few kinds only; outside a pass every call lists afresh.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/diagnostics/pass_memo.hpp"
#include "syntax/syntax_kind.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics {

class NodesByKind {
 public:
  explicit NodesByKind(const syntax::SyntaxTree& tree);
  // The indices of the nodes of `kind`, in the order the descendant walk meets them.
  std::span<const std::uint32_t> of(syntax::SyntaxKind kind) const noexcept;

 private:
  // Group k is nodes_[starts_[k] .. starts_[k + 1]).
  std::vector<std::uint32_t> starts_;
  std::vector<std::uint32_t> nodes_;
};

// While alive, the calls on this thread for `tree` share one grouping (the runner opens one
// per pass, so a grouping never outlives the tree it read).
using SharedNodesByKind = PassMemo<struct NodesByKindTag, std::shared_ptr<const NodesByKind>>;

std::shared_ptr<const NodesByKind> nodes_by_kind(const syntax::SyntaxTree& tree);

}  // namespace orvane::engine::diagnostics
