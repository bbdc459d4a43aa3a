// Tree construction: children collect on one pending list and move to the flat array when a node closes.
#include "syntax/tree_builder.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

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

// Moves the array to a buffer of `capacity`, mapping its pages up to `mapped` elements
// first so that the copy does not fault page by page.
template <class T>
void grow(std::vector<T>& v, std::size_t capacity, std::size_t mapped, PagePrefault& pages) {
  std::vector<T> bigger;
  bigger.reserve(capacity);
  advise_huge_pages(bigger);
  pages.ahead(bigger.data(), std::min(mapped, capacity) * sizeof(T));
  bigger.insert(bigger.end(), v.begin(), v.end());
  v.swap(bigger);
}

// Makes room for `want` elements (growing by half at least) and maps the pages they need.
template <class T>
void prepare(std::vector<T>& v, std::size_t want, PagePrefault& pages) {
  if (v.capacity() < want) {
    grow(v, std::max(want, v.capacity() + v.capacity() / 2), want, pages);
    return;
  }
  pages.ahead(v.data(), want * sizeof(T));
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
  const bool prefault = large && !arrays.kept;
  advise_huge_pages(source_);
  if (prefault) PagePrefault().ahead(source_.data(), text.size());
  source_.assign(text);
  pending_.reserve(256);
  pending_heights_.reserve(256);
  open_.reserve(64);
  advise_huge_pages(token_bounds_);
  advise_huge_pages(token_parents_);
  advise_huge_pages(token_kinds_);
  advise_huge_pages(nodes_);
  advise_huge_pages(children_);
  if (!large) {
    // A few pages fault cheaper than the calls that would map them.
    tokens_ready_ = nodes_ready_ = children_ready_ = SIZE_MAX;
  } else if (!prefault) {
    // Kept arrays have their pages: only growing past them needs preparing.
    tokens_ready_ = std::min(token_kinds_.capacity(), token_parents_.capacity());
    tokens_ready_ = std::min(tokens_ready_, token_bounds_.capacity() - 1);
    nodes_ready_ = std::min(nodes_.capacity(), node_kinds_.capacity());
    children_ready_ = children_.capacity();
  }
  token_bounds_.push_back(0);
}

void TreeBuilder::misplaced_token(TextSize start, TextSize end) {
  if (token_kinds_.size() >= ChildEntry::kMaxIndex) platform::invariant_stop("too many tokens for one syntax tree");
  if (end < start) platform::invariant_stop("token ends before it starts");
  if (!token_kinds_.empty()) platform::invariant_stop("tokens must cover the text without gap or overlap");
  token_bounds_.back() = start;
}

void TreeBuilder::prepare_tokens(std::size_t count) {
  const std::size_t want = count + kTokenRun;
  prepare(token_bounds_, want + 1, bounds_pages_);
  prepare(token_parents_, want, token_parent_pages_);
  prepare(token_kinds_, want, token_kind_pages_);
  tokens_ready_ = want;
}

void TreeBuilder::prepare_nodes(std::size_t count) {
  const std::size_t want = count + kNodeRun;
  prepare(nodes_, want, node_pages_);
  prepare(node_kinds_, want, node_kind_pages_);
  nodes_ready_ = want;
}

void TreeBuilder::prepare_children(std::size_t count) {
  const std::size_t want = count + kChildRun;
  prepare(children_, want, children_pages_);
  children_ready_ = want;
}

std::uint32_t TreeBuilder::new_node(SyntaxKind kind) {
  const auto index = static_cast<std::uint32_t>(nodes_.size());
  if (index == ChildEntry::kMaxIndex) [[unlikely]] platform::invariant_stop("too many nodes for one syntax tree");
  if (index >= nodes_ready_) [[unlikely]] prepare_nodes(index);
  NodeRecord d;
  if (!open_.empty()) d.parent = open_.back().node;
  nodes_.push_back(d);
  node_kinds_.push_back(kind);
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
  pending_heights_.insert(pending_heights_.begin() + at, 1);
  open_.push_back(OpenNode{index, at + 1, true});
}

void TreeBuilder::finish_node() {
  if (open_.empty()) platform::invariant_stop("finish_node without matching start_node");
  const OpenNode top = open_.back();
  open_.pop_back();
  const ChildEntry* first = pending_.data() + top.base;
  const ChildEntry* last = pending_.data() + pending_.size();
  const TextSize* bounds = token_bounds_.data();
  const SyntaxKind* token_kinds = token_kinds_.data();
  const NodeRecord* nodes = nodes_.data();
  // Children stand in text order: the range runs from the first significant one to the last.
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
  std::uint32_t child_height = 0;
  for (auto h = pending_heights_.begin() + top.base; h != pending_heights_.end(); ++h) child_height = std::max(child_height, *h);
  const auto count = static_cast<std::uint32_t>(pending_.size() - top.base);
  if (children_.size() + count > children_ready_) [[unlikely]] prepare_children(children_.size() + count);
  NodeRecord& d = nodes_[top.node];
  d.start = start;
  d.end = end;
  d.children_start = static_cast<std::uint32_t>(children_.size());
  d.children_len = count;
  children_.insert(children_.end(), pending_.begin() + top.base, pending_.end());
  pending_.resize(top.base);
  pending_heights_.resize(top.base);
  if (top.started_at_checkpoint) {
    // The entry standing for this node was placed when it opened; it gets its height now.
    if (top.base > 0 && !open_.empty()) pending_heights_[top.base - 1] = child_height + 1;
  } else if (!open_.empty()) {
    pending_.push_back(ChildEntry{top.node, ChildEntry::kNode});
    pending_heights_.push_back(child_height + 1);
  }
}

void TreeBuilder::push_error(std::string message, TextSize start, TextSize end) {
  errors_.push_back(SyntaxError{std::move(message), start, end, false});
}

void TreeBuilder::push_not_analyzed_error(std::string message, TextSize start, TextSize end) {
  errors_.push_back(SyntaxError{std::move(message), start, end, true});
}

std::uint32_t TreeBuilder::max_child_height_from(std::uint32_t cp) const {
  if (open_.empty()) return 0;
  std::uint32_t h = 0;
  for (std::size_t i = open_.back().base + cp; i < pending_heights_.size(); ++i) h = std::max(h, pending_heights_[i]);
  return h;
}

SyntaxTree TreeBuilder::finish() && {
  return SyntaxTree(std::move(source_), std::move(nodes_), std::move(node_kinds_), std::move(token_bounds_),
                    std::move(token_parents_), std::move(token_kinds_), std::move(children_), std::move(errors_), kept_arrays_);
}

}  // namespace orvane::syntax
