// Every node of a tree in pre-order with its kind, listed once per runner pass for the
// rules that visit the whole tree; outside a pass every call lists afresh.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/diagnostics/pass_memo.hpp"
#include "syntax/syntax_kind.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics {

struct OrderedNode {
  std::uint32_t index;
  syntax::SyntaxKind kind;
};

// An allocator whose resize leaves new entries unset: the listing sizes its list for every
// node and then writes each entry it keeps, so clearing them first is wasted.
template <class T>
struct UnsetOnResize : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnsetOnResize<U>;
  };
  UnsetOnResize() = default;
  template <class U>
  UnsetOnResize(const UnsetOnResize<U>&) noexcept {}
  template <class U>
  void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

// The nodes `tree.root().descendant_nodes()` visits, in the same order, with how many of
// each kind the list holds: the grouping by kind sizes its groups from them, counted while
// listing instead of in a second pass over the list.
struct NodeOrder : std::vector<OrderedNode, UnsetOnResize<OrderedNode>> {
  std::array<std::uint32_t, syntax::kSyntaxKindCount> kind_counts{};
};

// While alive, the calls on this thread for `tree` share one list (the runner opens one
// per pass, so a list never outlives the tree it read).
using SharedNodeOrder = PassMemo<struct NodeOrderTag, std::shared_ptr<const NodeOrder>>;

std::shared_ptr<const NodeOrder> nodes_in_preorder(const syntax::SyntaxTree& tree);

}  // namespace orvane::engine::diagnostics
