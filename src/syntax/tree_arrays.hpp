// The arrays of a syntax tree, and the few sets of them kept between parses for reuse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "syntax/tree.hpp"

namespace orvane::syntax {

// Texts below this size are left to the allocator: their arrays take a few dozen pages.
inline constexpr std::size_t kRecycledTextSize = std::size_t{32} << 10;

struct TreeArrays {
  std::string source;
  TreeVector<NodeRecord> nodes;
  TreeVector<SyntaxKind> node_kinds;
  TreeVector<TextSize> token_bounds;
  TreeVector<std::uint32_t> token_parents;
  TreeVector<SyntaxKind> token_kinds;
  TreeVector<ChildEntry> children;
  // A kept set: its pages were written before and need no prefaulting.
  bool kept = false;

  std::size_t capacity_bytes() const;
};

// Empty arrays with room for a text of `text_size` bytes: a kept set when one fits (its
// pages are mapped already, which a fresh buffer's are not), else newly reserved ones.
TreeArrays take_tree_arrays(std::size_t text_size);
// Offers the arrays of a dropped tree for reuse; small sets and sets beyond the kept
// total go back to the allocator.
void recycle_tree_arrays(TreeArrays&& arrays) noexcept;
// Makes sure a kept set serves another text shaped like `like` (same size, give or take),
// building one and writing its pages when none does. For a document about to be edited:
// its first reparse then finds pages the system has already mapped.
void stock_tree_arrays(const SyntaxTree& like);
// Gives every kept set back to the allocator.
void release_recycled_tree_arrays() noexcept;
// Bytes held by kept sets.
std::size_t recycled_tree_bytes() noexcept;

}  // namespace orvane::syntax
