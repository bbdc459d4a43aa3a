// Tree construction: children collect on one pending list and move to the flat array when a node closes.
#include "syntax/tree_builder.hpp"

#include <algorithm>

#include <sys/mman.h>

#include <cstdint>

#include "platform/invariant.hpp"

namespace orvane::syntax {

namespace {

// Asks for huge pages over the reserved part of a large array: a big parse then
// takes a few hundred page faults instead of tens of thousands.
template <class Array>
void advise_huge_pages(const Array& v) {
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(v.data());
  const std::uintptr_t end = begin + v.capacity() * sizeof(v[0]);
  const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t last = end & ~(kHuge - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace

TreeBuilder::TreeBuilder(std::string_view text) {
  source_.reserve(text.size());
  advise_huge_pages(source_);
  source_.assign(text);
  // Typical add-on Lua has about one token per 2 bytes and one node per 5. Reserving
  // address space is free; pages are touched only as the arrays fill.
  const std::size_t tokens = text.size() / 2 + 16;
  const std::size_t nodes = text.size() / 4 + 16;
  token_bounds_.reserve(tokens + 1);
  token_parents_.reserve(tokens);
  token_kinds_.reserve(tokens);
  nodes_.reserve(nodes);
  node_kinds_.reserve(nodes);
  heights_.reserve(nodes);
  children_.reserve(text.size() * 3 / 4 + 16);
  pending_.reserve(256);
  open_.reserve(64);
  advise_huge_pages(token_bounds_);
  advise_huge_pages(token_parents_);
  advise_huge_pages(token_kinds_);
  advise_huge_pages(nodes_);
  advise_huge_pages(heights_);
  advise_huge_pages(children_);
  token_bounds_.push_back(0);
}

void TreeBuilder::misplaced_token(TextSize start, TextSize end) {
  if (token_kinds_.size() >= ChildEntry::kMaxIndex) platform::invariant_stop("too many tokens for one syntax tree");
  if (end < start) platform::invariant_stop("token ends before it starts");
  if (!token_kinds_.empty()) platform::invariant_stop("tokens must cover the text without gap or overlap");
  token_bounds_.back() = start;
}

std::uint32_t TreeBuilder::new_node(SyntaxKind kind) {
  const auto index = static_cast<std::uint32_t>(nodes_.size());
  if (index == ChildEntry::kMaxIndex) [[unlikely]] platform::invariant_stop("too many nodes for one syntax tree");
  NodeRecord d;
  if (!open_.empty()) d.parent = open_.back().node;
  nodes_.push_back(d);
  node_kinds_.push_back(kind);
  heights_.push_back(1);
  return index;
}

void TreeBuilder::start_node(SyntaxKind kind) {
  const std::uint32_t index = new_node(kind);
  open_.push_back(OpenNode{index, static_cast<std::uint32_t>(pending_.size()), false});
}

std::uint32_t TreeBuilder::checkpoint() const {
  if (open_.empty()) return 0;
  return static_cast<std::uint32_t>(pending_.size()) - open_.back().base;
}

void TreeBuilder::start_node_at(std::uint32_t cp, SyntaxKind kind) {
  const std::uint32_t index = new_node(kind);
  if (open_.empty()) platform::invariant_stop("start_node_at without open node");
  const OpenNode& parent = open_.back();
  const std::uint32_t count = static_cast<std::uint32_t>(pending_.size()) - parent.base;
  if (cp > count) platform::index_out_of_range("checkpoint", cp, count);
  const std::uint32_t at = parent.base + cp;
  for (std::size_t i = at; i < pending_.size(); ++i) {
    const ChildEntry e = pending_[i];
    if (e.is_token()) {
      token_parents_[e.index()] = index;
    } else {
      nodes_[e.index()].parent = index;
    }
  }
  // The new node takes the place of the adopted run in the parent's list.
  pending_.insert(pending_.begin() + at, ChildEntry{index, ChildEntry::kNode});
  open_.push_back(OpenNode{index, at + 1, true});
}

void TreeBuilder::finish_node() {
  if (open_.empty()) platform::invariant_stop("finish_node without matching start_node");
  const OpenNode top = open_.back();
  open_.pop_back();
  TextSize start = kNoStart;
  TextSize end = 0;
  std::uint32_t child_height = 0;
  const ChildEntry* first = pending_.data() + top.base;
  const ChildEntry* last = pending_.data() + pending_.size();
  const TextSize* bounds = token_bounds_.data();
  const SyntaxKind* token_kinds = token_kinds_.data();
  const NodeRecord* nodes = nodes_.data();
  const std::uint32_t* heights = heights_.data();
  for (const ChildEntry* e = first; e != last; ++e) {
    const std::uint32_t i = e->index();
    if (e->is_token()) {
      if (is_trivia(token_kinds[i])) continue;
      if (bounds[i] < start) start = bounds[i];
      if (bounds[i + 1] > end) end = bounds[i + 1];
    } else {
      const NodeRecord& c = nodes[i];
      if (c.start < start) start = c.start;
      if (c.end > end) end = c.end;
      if (heights[i] > child_height) child_height = heights[i];
    }
  }
  NodeRecord& d = nodes_[top.node];
  d.start = start;
  d.end = end;
  heights_[top.node] = child_height + 1;
  d.children_start = static_cast<std::uint32_t>(children_.size());
  d.children_len = static_cast<std::uint32_t>(pending_.size() - top.base);
  children_.insert(children_.end(), pending_.begin() + top.base, pending_.end());
  pending_.resize(top.base);
  if (!top.started_at_checkpoint && !open_.empty()) pending_.push_back(ChildEntry{top.node, ChildEntry::kNode});
}

void TreeBuilder::push_error(std::string message, TextSize start, TextSize end) {
  errors_.push_back(SyntaxError{std::move(message), start, end, false});
}

void TreeBuilder::push_not_analyzed_error(std::string message, TextSize start, TextSize end) {
  errors_.push_back(SyntaxError{std::move(message), start, end, true});
}

std::uint32_t TreeBuilder::node_height(std::uint32_t node) const {
  return platform::checked_at(heights_, node, "node height");
}

std::uint32_t TreeBuilder::max_child_height_from(std::uint32_t cp) const {
  if (open_.empty()) return 0;
  std::uint32_t h = 0;
  for (std::size_t i = open_.back().base + cp; i < pending_.size(); ++i) {
    if (!pending_[i].is_token()) h = std::max(h, heights_[pending_[i].index()]);
  }
  return h;
}

SyntaxTree TreeBuilder::finish() && {
  return SyntaxTree(std::move(source_), std::move(nodes_), std::move(node_kinds_), std::move(token_bounds_),
                    std::move(token_parents_), std::move(token_kinds_), std::move(children_), std::move(errors_));
}

}  // namespace orvane::syntax
