// Tree construction: children collect on one pending list and move to the flat array when a node closes.
#include "syntax/tree_builder.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/invariant.hpp"
#include "syntax/tree_arrays.hpp"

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

// Elements mapped per run: 64 KiB of each 4-byte column, 80 KiB of node records.
constexpr std::size_t kTokenRun = 16384;
constexpr std::size_t kNodeRun = 4096;
constexpr std::size_t kChildRun = 16384;

// Makes room for `want` elements in an array sized to its capacity (growing by half at least,
// keeping the first `filled` elements), and maps the pages they need when `pages` is given. A
// moved array has its pages mapped before the copy, so that the copy does not fault page by page.
template <class T>
void prepare(TreeVector<T>& v, std::size_t filled, std::size_t want, PagePrefault* pages) {
  if (v.size() < want) {
    TreeVector<T> bigger;
    bigger.reserve(std::max(want, v.size() + v.size() / 2));
    advise_huge_pages(bigger);
    if (pages != nullptr) pages->ahead(bigger.data(), want * sizeof(T));
    bigger.resize(bigger.capacity());
    std::copy_n(v.data(), std::min(filled, v.size()), bigger.data());
    v.swap(bigger);
    return;
  }
  if (pages != nullptr) pages->ahead(v.data(), want * sizeof(T));
}

// The count at which an array of `room` elements needs preparing again; the index limit
// counts as full, so that reaching it stops in the preparing step.
std::uint32_t ready_at(std::size_t room) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(room, ChildEntry::kMaxIndex));
}

}  // namespace

TreeBuilder::TreeBuilder(std::string_view text) {
  const bool large = text.size() >= kRecycledTextSize;
  TreeArrays arrays = take_tree_arrays(text.size());
  source_ = std::move(arrays.source);
  nodes_ = std::move(arrays.nodes);
  node_kinds_ = std::move(arrays.node_kinds);
  token_bounds_ = std::move(arrays.token_bounds);
  token_parents_ = std::move(arrays.token_parents);
  token_kinds_ = std::move(arrays.token_kinds);
  children_ = std::move(arrays.children);
  kept_arrays_ = arrays.kept;
  // A few pages of a small text's arrays fault cheaper than the calls that would map them.
  map_ahead_ = large;
  const bool prefault = large && !arrays.kept;
  advise_huge_pages(source_);
  if (prefault) PagePrefault().ahead(source_.data(), text.size());
  source_.assign(text);
  open_.resize(64);
  pending_.resize(256);
  pending_heights_.resize(256);
  advise_huge_pages(token_bounds_);
  advise_huge_pages(token_parents_);
  advise_huge_pages(token_kinds_);
  advise_huge_pages(nodes_);
  advise_huge_pages(children_);
  // Sized to their capacity: each element is written once, as the parse reaches it.
  nodes_.resize(std::max<std::size_t>(nodes_.capacity(), 1));
  node_kinds_.resize(std::max<std::size_t>(node_kinds_.capacity(), 1));
  token_bounds_.resize(std::max<std::size_t>(token_bounds_.capacity(), 2));
  token_parents_.resize(std::max<std::size_t>(token_parents_.capacity(), 1));
  token_kinds_.resize(std::max<std::size_t>(token_kinds_.capacity(), 1));
  children_.resize(std::max<std::size_t>(children_.capacity(), 1));
  token_bounds_[0] = 0;
  if (!prefault) {
    // Small or kept arrays have their pages: only growing past them needs preparing.
    tokens_ready_ = ready_at(std::min({token_kinds_.size(), token_parents_.size(), token_bounds_.size() - 1}));
    nodes_ready_ = ready_at(std::min(nodes_.size(), node_kinds_.size()));
    children_ready_ = ready_at(children_.size());
  }
}

void TreeBuilder::prepare_token(TextSize start, TextSize end) {
  if (token_count_ >= ChildEntry::kMaxIndex) platform::invariant_stop("too many tokens for one syntax tree");
  if (end < start) platform::invariant_stop("token ends before it starts");
  if (start != token_bounds_[token_count_]) {
    if (token_count_ != 0) platform::invariant_stop("tokens must cover the text without gap or overlap");
    token_bounds_[0] = start;
  }
  if (token_count_ >= tokens_ready_) prepare_tokens(token_count_);
}

void TreeBuilder::prepare_tokens(std::size_t count) {
  const std::size_t want = count + (map_ahead_ ? kTokenRun : 1);
  prepare(token_bounds_, count + 1, want + 1, map_ahead_ ? &bounds_pages_ : nullptr);
  prepare(token_parents_, count, want, map_ahead_ ? &token_parent_pages_ : nullptr);
  prepare(token_kinds_, count, want, map_ahead_ ? &token_kind_pages_ : nullptr);
  tokens_ready_ = ready_at(map_ahead_ ? want
                                      : std::min({token_kinds_.size(), token_parents_.size(), token_bounds_.size() - 1}));
}

void TreeBuilder::prepare_nodes(std::size_t count) {
  if (count >= ChildEntry::kMaxIndex) platform::invariant_stop("too many nodes for one syntax tree");
  const std::size_t want = count + (map_ahead_ ? kNodeRun : 1);
  prepare(nodes_, count, want, map_ahead_ ? &node_pages_ : nullptr);
  prepare(node_kinds_, count, want, map_ahead_ ? &node_kind_pages_ : nullptr);
  nodes_ready_ = ready_at(map_ahead_ ? want : std::min(nodes_.size(), node_kinds_.size()));
}

void TreeBuilder::prepare_children(std::size_t count) {
  const std::size_t want = count + (map_ahead_ ? kChildRun : 0);
  prepare(children_, child_count_, want, map_ahead_ ? &children_pages_ : nullptr);
  children_ready_ = map_ahead_ ? static_cast<std::uint32_t>(std::min<std::size_t>(want, UINT32_MAX))
                               : static_cast<std::uint32_t>(std::min<std::size_t>(children_.size(), UINT32_MAX));
}

void TreeBuilder::grow_pending() {
  pending_.resize(pending_.size() * 2);
  pending_heights_.resize(pending_.size());
}

inline std::uint32_t TreeBuilder::new_node(SyntaxKind kind) {
  const std::uint32_t index = node_count_;
  if (index >= nodes_ready_) [[unlikely]] prepare_nodes(index);
  nodes_[index] = NodeRecord{kNoStart, 0, open_count_ == 0 ? NodeRecord::kNoParent : innermost_, 0, 0};
  node_kinds_[index] = kind;
  node_count_ = index + 1;
  return index;
}

void TreeBuilder::start_node(SyntaxKind kind) {
  const std::uint32_t index = new_node(kind);
  push_open(OpenNode{index, pending_count_, 0, token_count_, kNoStart, 0, false});
  innermost_ = index;
}

void TreeBuilder::start_node_at(std::uint32_t cp, SyntaxKind kind) {
  const std::uint32_t index = new_node(kind);
  if (open_count_ == 0) platform::invariant_stop("start_node_at without open node");
  const OpenNode& parent = open_[open_count_ - 1];
  const std::uint32_t count = pending_count_ - parent.base;
  if (cp > count) platform::index_out_of_range("checkpoint", cp, count);
  const std::uint32_t at = parent.base + cp;
  // Children stand in text order: the range runs from the first significant one to the last.
  const ChildEntry* first = pending_.data() + at;
  const ChildEntry* last = pending_.data() + pending_count_;
  const TextSize* bounds = token_bounds_.data();
  const SyntaxKind* token_kinds = token_kinds_.data();
  const NodeRecord* nodes = nodes_.data();
  TextSize start = kNoStart;
  TextSize end = 0;
  for (const ChildEntry* e = first; e != last; ++e) {
    const std::uint32_t i = e->index();
    if (e->is_token() ? !is_trivia(token_kinds[i]) : nodes[i].start != kNoStart) {
      start = e->is_token() ? bounds[i] : nodes[i].start;
      break;
    }
  }
  for (const ChildEntry* e = last; start != kNoStart && e != first;) {
    --e;
    const std::uint32_t i = e->index();
    if (e->is_token() ? !is_trivia(token_kinds[i]) : nodes[i].start != kNoStart) {
      end = e->is_token() ? bounds[i + 1] : nodes[i].end;
      break;
    }
  }
  std::uint32_t max_height = 0;
  for (std::uint32_t i = at; i < pending_count_; ++i) {
    const ChildEntry e = pending_[i];
    if (e.is_token()) {
      token_parents_[e.index()] = index;
    } else {
      nodes_[e.index()].parent = index;
    }
    max_height = std::max(max_height, pending_heights_[i]);
  }
  if (pending_count_ + kCopySlack >= pending_.size()) grow_pending();
  // The new node takes the place of the adopted run in the parent's list.
  std::copy_backward(pending_.data() + at, pending_.data() + pending_count_, pending_.data() + pending_count_ + 1);
  std::copy_backward(pending_heights_.data() + at, pending_heights_.data() + pending_count_,
                     pending_heights_.data() + pending_count_ + 1);
  pending_[at] = ChildEntry{index, ChildEntry::kNode};
  pending_heights_[at] = 1;
  ++pending_count_;
  push_open(OpenNode{index, at + 1, max_height, token_count_, start, end, true});
  innermost_ = index;
}

void TreeBuilder::finish_node() {
  if (open_count_ == 0) platform::invariant_stop("finish_node without matching start_node");
  // Read field by field: a copy of the whole record would load wider than the stores that
  // wrote it just before, which stalls the load.
  const OpenNode& top = open_[--open_count_];
  // The tokens placed since it opened are the rest of its subtree, in text order.
  TextSize start = top.adopted_start;
  TextSize end = top.adopted_end;
  const SyntaxKind* kinds = token_kinds_.data();
  const std::uint32_t placed = token_count_;
  std::uint32_t i = top.first_token;
  while (i < placed && is_trivia(kinds[i])) ++i;
  if (i < placed) {
    if (start == kNoStart) start = token_bounds_[i];
    std::uint32_t j = placed - 1;
    while (is_trivia(kinds[j])) --j;
    end = token_bounds_[j + 1];
  }
  const std::uint32_t count = pending_count_ - top.base;
  const std::size_t room = std::size_t{child_count_} + count + kCopySlack;
  if (room > children_ready_) [[unlikely]] prepare_children(room);
  NodeRecord& d = nodes_[top.node];
  d.start = start;
  d.end = end;
  d.children_start = child_count_;
  d.children_len = count;
  const ChildEntry* first = pending_.data() + top.base;
  ChildEntry* out = children_.data() + child_count_;
  for (std::uint32_t c = 0; c < count; c += 4) std::memcpy(static_cast<void*>(out + c), first + c, 4 * sizeof(ChildEntry));
  child_count_ += count;
  pending_count_ = top.base;
  const std::uint32_t height = top.max_height + 1;
  if (open_count_ == 0) return;
  OpenNode& parent = open_[open_count_ - 1];
  innermost_ = parent.node;
  parent.max_height = std::max(parent.max_height, height);
  if (top.started_at_checkpoint) {
    // The entry standing for this node was placed when it opened; it gets its height now.
    pending_heights_[top.base - 1] = height;
    return;
  }
  if (pending_count_ + kCopySlack >= pending_.size()) grow_pending();
  pending_[pending_count_] = ChildEntry{top.node, ChildEntry::kNode};
  pending_heights_[pending_count_] = height;
  ++pending_count_;
}

void TreeBuilder::push_error(std::string message, TextSize start, TextSize end) {
  errors_.push_back(SyntaxError{std::move(message), start, end, false});
}

void TreeBuilder::push_not_analyzed_error(std::string message, TextSize start, TextSize end) {
  errors_.push_back(SyntaxError{std::move(message), start, end, true});
}

TextSize TreeBuilder::last_significant_end() const {
  for (std::uint32_t i = token_count_; i > 0; --i) {
    if (!is_trivia(token_kinds_[i - 1])) return token_bounds_[i];
  }
  return 0;
}

std::uint32_t TreeBuilder::max_child_height_from(std::uint32_t cp) const {
  if (open_count_ == 0) return 0;
  std::uint32_t h = 0;
  for (std::uint32_t i = open_[open_count_ - 1].base + cp; i < pending_count_; ++i) h = std::max(h, pending_heights_[i]);
  return h;
}

SyntaxTree TreeBuilder::finish() && {
  nodes_.resize(node_count_);
  node_kinds_.resize(node_count_);
  token_bounds_.resize(std::size_t{token_count_} + 1);
  token_parents_.resize(token_count_);
  token_kinds_.resize(token_count_);
  children_.resize(child_count_);
  return SyntaxTree(std::move(source_), std::move(nodes_), std::move(node_kinds_), std::move(token_bounds_),
                    std::move(token_parents_), std::move(token_kinds_), std::move(children_), std::move(errors_), kept_arrays_);
}

}  // namespace orvane::syntax
