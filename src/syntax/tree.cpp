// Read-only queries over a finished syntax tree.
#include "syntax/tree.hpp"

#include <algorithm>

#include "platform/invariant.hpp"
#include "syntax/tree_arrays.hpp"

namespace orvane::syntax {

namespace {

NodeData node_from_record(const NodeRecord& r, SyntaxKind kind) {
  const bool has_parent = r.parent != NodeRecord::kNoParent;
  return NodeData{r.start, r.end, has_parent ? r.parent : 0, r.children_start, r.children_len, kind, has_parent};
}

}  // namespace

SyntaxTree::SyntaxTree(std::string source, TreeVector<NodeRecord> nodes, TreeVector<SyntaxKind> node_kinds,
                       TreeVector<TextSize> token_bounds, TreeVector<std::uint32_t> token_parents,
                       TreeVector<SyntaxKind> token_kinds, TreeVector<ChildEntry> children,
                       std::vector<SyntaxError> errors, bool kept_arrays)
    : source_(std::move(source)),
      nodes_(std::move(nodes)),
      node_kinds_(std::move(node_kinds)),
      token_bounds_(std::move(token_bounds)),
      token_parents_(std::move(token_parents)),
      token_kinds_(std::move(token_kinds)),
      children_(std::move(children)),
      errors_(std::move(errors)),
      kept_arrays_(kept_arrays) {}

SyntaxTree::SyntaxTree(std::string source, const std::vector<NodeData>& nodes, const std::vector<TokenData>& tokens,
                       std::vector<ChildEntry> children, std::vector<SyntaxError> errors)
    : source_(std::move(source)), children_(children.begin(), children.end()), errors_(std::move(errors)) {
  platform::invariant(nodes.size() <= ChildEntry::kMaxIndex && tokens.size() <= ChildEntry::kMaxIndex,
                      "syntax tree too large");
  nodes_.reserve(nodes.size());
  node_kinds_.reserve(nodes.size());
  for (const NodeData& d : nodes) {
    nodes_.push_back(NodeRecord{d.start, d.end, d.has_parent ? d.parent : NodeRecord::kNoParent, d.children_start,
                                d.children_len});
    node_kinds_.push_back(d.kind);
  }
  token_bounds_.reserve(tokens.size() + 1);
  token_parents_.reserve(tokens.size());
  token_kinds_.reserve(tokens.size());
  token_bounds_.push_back(tokens.empty() ? 0 : tokens.front().start);
  for (const TokenData& t : tokens) {
    platform::invariant(t.start == token_bounds_.back() && t.end >= t.start,
                        "tokens must cover the text without gap or overlap");
    token_bounds_.push_back(t.end);
    token_parents_.push_back(t.parent);
    token_kinds_.push_back(t.kind);
  }
}

SyntaxTree::~SyntaxTree() {
  if (source_.capacity() < kRecycledTextSize) return;
  recycle_tree_arrays(TreeArrays{std::move(source_), std::move(nodes_), std::move(node_kinds_), std::move(token_bounds_),
                                 std::move(token_parents_), std::move(token_kinds_), std::move(children_)});
}

NodeData NodeTable::operator[](std::size_t i) const {
#ifdef _GLIBCXX_ASSERTIONS
  if (i >= size_) platform::index_out_of_range("syntax node", i, size_);
#endif
  return node_from_record(records_[i], kinds_[i]);
}

const NodeRecord& SyntaxTree::node_record(std::uint32_t index) const {
  return platform::checked_at(nodes_, index, "syntax node");
}

NodeData SyntaxTree::node_data(std::uint32_t index) const {
  const NodeRecord& record = node_record(index);  // checks the index before the kind is read
  return node_from_record(record, node_kinds_[index]);
}

SyntaxKind SyntaxTree::node_kind(std::uint32_t index) const {
  return platform::checked_at(node_kinds_, index, "syntax node");
}

TokenData SyntaxTree::token_data(std::uint32_t index) const {
  const SyntaxKind kind = platform::checked_at(token_kinds_, index, "syntax token");
  return TokenData{token_bounds_[index], token_bounds_[index + 1], token_parents_[index], kind};
}

SyntaxKind SyntaxTree::token_kind(std::uint32_t index) const {
  return platform::checked_at(token_kinds_, index, "syntax token");
}

std::size_t SyntaxTree::memory_bytes() const {
  // Filled elements: reserved but untouched capacity is address space, not memory.
  std::size_t n = source_.size() + nodes_.size() * (sizeof(NodeRecord) + sizeof(SyntaxKind)) +
                  token_bounds_.size() * sizeof(TextSize) +
                  token_kinds_.size() * (sizeof(std::uint32_t) + sizeof(SyntaxKind)) +
                  children_.size() * sizeof(ChildEntry);
  for (const SyntaxError& e : errors_) n += sizeof(SyntaxError) + e.message.capacity();
  return n;
}

TokenAtOffset SyntaxTree::token_at_offset(TextSize offset) const {
  TokenAtOffset out;
  const std::size_t count = token_kinds_.size();
  if (count == 0) return out;
  // Last token whose start is at most the offset.
  const TextSize* starts = token_bounds_.data();
  const TextSize* it = std::upper_bound(starts, starts + count, offset);
  if (it == starts) return out;
  const auto found = static_cast<std::uint32_t>(it - starts - 1);
  // Tokens are contiguous, so the offset is inside the found token or past the last one.
  if (offset < token_bounds_[found + 1]) {
    out.kind = TokenAtOffset::Kind::Single;
    out.left = SyntaxToken(this, found);
  }
  return out;
}

// ---- tokens ----

SyntaxKind SyntaxToken::kind() const { return tree_->token_kind(index_); }

TextRange SyntaxToken::text_range() const {
  const TokenData t = tree_->token_data(index_);
  return TextRange{t.start, t.end};
}

std::string_view SyntaxToken::text() const {
  const TokenData t = tree_->token_data(index_);
  std::string_view src = tree_->source();
  if (t.end < t.start || t.end > src.size()) return {};
  return src.substr(t.start, t.end - t.start);
}

SyntaxNode SyntaxToken::parent() const { return SyntaxNode(tree_, tree_->token_data(index_).parent); }

// ---- nodes ----

NodeData SyntaxNode::data() const { return tree_->node_data(index_); }

SyntaxKind SyntaxNode::kind() const { return tree_->node_kind(index_); }

std::size_t SyntaxNode::child_count() const { return tree_->node_record(index_).children_len; }

std::optional<TextRange> SyntaxNode::text_range() const {
  const NodeRecord& d = tree_->node_record(index_);
  if (d.start == kNoStart) return std::nullopt;
  return TextRange{d.start, d.end};
}

std::string_view SyntaxNode::text() const {
  const NodeRecord& d = tree_->node_record(index_);
  std::string_view src = tree_->source();
  if (d.start == kNoStart || d.end < d.start || d.end > src.size()) return {};
  return src.substr(d.start, d.end - d.start);
}

std::optional<SyntaxNode> SyntaxNode::parent() const {
  const NodeRecord& d = tree_->node_record(index_);
  if (d.parent == NodeRecord::kNoParent) return std::nullopt;
  return SyntaxNode(tree_, d.parent);
}

ChildRange SyntaxNode::children() const {
  const NodeRecord& d = tree_->node_record(index_);
  const auto& all = tree_->children();
  platform::invariant(std::size_t(d.children_start) + d.children_len <= all.size(), "child slice out of range");
  const ChildEntry* b = all.data() + d.children_start;
  return ChildRange(tree_, b, b + d.children_len);
}

SyntaxElement SyntaxNode::child(std::size_t i) const {
  const NodeRecord& d = tree_->node_record(index_);
  if (i >= d.children_len) platform::index_out_of_range("child", i, d.children_len);
  return SyntaxElement(tree_, tree_->children()[d.children_start + i]);
}

std::optional<SyntaxElement> SyntaxNode::find_child(const std::function<bool(SyntaxKind)>& pred) const {
  for (SyntaxElement e : children()) {
    if (pred(e.kind())) return e;
  }
  return std::nullopt;
}

std::optional<SyntaxNode> SyntaxNode::child_node_of_kind(SyntaxKind kind) const {
  for (SyntaxElement e : children()) {
    if (e.is_node() && e.kind() == kind) return e.as_node();
  }
  return std::nullopt;
}

std::optional<SyntaxToken> SyntaxNode::child_token_of_kind(SyntaxKind kind) const {
  for (SyntaxElement e : children()) {
    if (e.is_token() && e.kind() == kind) return e.as_token();
  }
  return std::nullopt;
}

bool SyntaxNode::has_child_of_kind(SyntaxKind kind) const {
  for (SyntaxElement e : children()) {
    if (e.kind() == kind) return true;
  }
  return false;
}

namespace {

template <bool kFromBack>
std::optional<SyntaxToken> edge_token(const SyntaxTree* tree, std::uint32_t node) {
  struct Cursor {
    const ChildEntry* b;
    const ChildEntry* e;
  };
  // Called for nearly every statement: the first levels live on the stack, deeper ones spill.
  constexpr std::size_t kInline = 32;
  Cursor inline_cursors[kInline];
  std::vector<Cursor> spilled;
  std::size_t depth = 0;
  auto top = [&]() -> Cursor& { return depth <= kInline ? inline_cursors[depth - 1] : spilled[depth - 1 - kInline]; };
  auto push = [&](std::uint32_t n) {
    const NodeRecord& d = tree->node_record(n);
    const ChildEntry* b = tree->children().data() + d.children_start;
    if (depth < kInline)
      inline_cursors[depth] = {b, b + d.children_len};
    else
      spilled.push_back({b, b + d.children_len});
    ++depth;
  };
  push(node);
  while (depth > 0) {
    Cursor& c = top();
    if (c.b == c.e) {
      if (depth > kInline) spilled.pop_back();
      --depth;
      continue;
    }
    ChildEntry entry = kFromBack ? *--c.e : *c.b++;
    if (entry.is_token()) return SyntaxToken(tree, entry.index());
    push(entry.index());
  }
  return std::nullopt;
}

}  // namespace

std::optional<SyntaxToken> SyntaxNode::first_token() const { return edge_token<false>(tree_, index_); }
std::optional<SyntaxToken> SyntaxNode::last_token() const { return edge_token<true>(tree_, index_); }

DescendantRange SyntaxNode::descendants() const { return DescendantRange(tree_, index_); }
DescendantNodeRange SyntaxNode::descendant_nodes() const { return DescendantNodeRange(tree_, index_); }

void DescendantRange::iterator::advance() {
  if (stack_.empty()) {
    done_ = true;
    return;
  }
  done_ = false;
  current_ = stack_.back();
  stack_.pop_back();
  if (!current_.is_token()) {
    const NodeRecord& d = tree_->node_record(current_.index());
    const ChildEntry* b = tree_->children().data() + d.children_start;
    for (std::uint32_t i = d.children_len; i > 0; --i) stack_.push_back(b[i - 1]);
  }
}

void DescendantNodeRange::iterator::advance() {
  if (stack_.empty()) {
    done_ = true;
    return;
  }
  done_ = false;
  current_ = stack_.back();
  stack_.pop_back();
  const NodeRecord& d = tree_->node_record(current_);
  const ChildEntry* b = tree_->children().data() + d.children_start;
  for (std::uint32_t i = d.children_len; i > 0; --i) {
    if (!b[i - 1].is_token()) stack_.push_back(b[i - 1].index());
  }
}

// ---- elements ----

std::optional<SyntaxNode> SyntaxElement::node() const {
  if (!is_node()) return std::nullopt;
  return as_node();
}

std::optional<SyntaxToken> SyntaxElement::token() const {
  if (!is_token()) return std::nullopt;
  return as_token();
}

SyntaxKind SyntaxElement::kind() const { return is_node() ? as_node().kind() : as_token().kind(); }

std::optional<TextRange> SyntaxElement::text_range() const {
  if (is_node()) return as_node().text_range();
  return as_token().text_range();
}

std::optional<std::string> SyntaxElement::name_text() const {
  if (is_token() && kind() == SyntaxKind::Name) return std::string(as_token().text());
  return std::nullopt;
}

}  // namespace orvane::syntax
