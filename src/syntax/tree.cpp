// Read-only queries over a finished syntax tree.
#include "syntax/tree.hpp"

#include <algorithm>

#include "platform/invariant.hpp"

namespace orvane::syntax {

const NodeData& SyntaxTree::node_data(std::uint32_t index) const {
  return platform::checked_at(nodes_, index, "syntax node");
}

const TokenData& SyntaxTree::token_data(std::uint32_t index) const {
  return platform::checked_at(tokens_, index, "syntax token");
}

std::size_t SyntaxTree::memory_bytes() const {
  // Filled elements: reserved but untouched capacity is address space, not memory.
  std::size_t n = source_.size() + nodes_.size() * sizeof(NodeData) + tokens_.size() * sizeof(TokenData) +
                  children_.size() * sizeof(ChildEntry);
  for (const SyntaxError& e : errors_) n += sizeof(SyntaxError) + e.message.capacity();
  return n;
}

TokenAtOffset SyntaxTree::token_at_offset(TextSize offset) const {
  TokenAtOffset out;
  if (tokens_.empty()) return out;
  // Last token whose start is at most the offset.
  auto it = std::upper_bound(tokens_.begin(), tokens_.end(), offset,
                             [](TextSize off, const TokenData& t) { return off < t.start; });
  if (it == tokens_.begin()) return out;
  const auto found = static_cast<std::uint32_t>(it - tokens_.begin() - 1);
  const TokenData& tok = tokens_[found];
  if (offset < tok.end) {
    out.kind = TokenAtOffset::Kind::Single;
    out.left = SyntaxToken(this, found);
    return out;
  }
  if (found + 1 >= tokens_.size()) return out;
  const TokenData& next = tokens_[found + 1];
  if (offset < next.start || (offset == tok.end && offset == next.start)) {
    out.kind = TokenAtOffset::Kind::Between;
    out.left = SyntaxToken(this, found);
    out.right = SyntaxToken(this, found + 1);
    return out;
  }
  if (offset < next.end) {
    out.kind = TokenAtOffset::Kind::Single;
    out.left = SyntaxToken(this, found + 1);
  }
  return out;
}

// ---- tokens ----

SyntaxKind SyntaxToken::kind() const { return tree_->token_data(index_).kind; }

TextRange SyntaxToken::text_range() const {
  const TokenData& t = tree_->token_data(index_);
  return TextRange{t.start, t.end};
}

std::string_view SyntaxToken::text() const {
  const TokenData& t = tree_->token_data(index_);
  std::string_view src = tree_->source();
  if (t.end < t.start || t.end > src.size()) return {};
  return src.substr(t.start, t.end - t.start);
}

SyntaxNode SyntaxToken::parent() const { return SyntaxNode(tree_, tree_->token_data(index_).parent); }

// ---- nodes ----

const NodeData& SyntaxNode::data() const { return tree_->node_data(index_); }

std::optional<TextRange> SyntaxNode::text_range() const {
  const NodeData& d = data();
  if (d.start == kNoStart) return std::nullopt;
  return TextRange{d.start, d.end};
}

std::string_view SyntaxNode::text() const {
  const NodeData& d = data();
  std::string_view src = tree_->source();
  if (d.start == kNoStart || d.end < d.start || d.end > src.size()) return {};
  return src.substr(d.start, d.end - d.start);
}

std::optional<SyntaxNode> SyntaxNode::parent() const {
  const NodeData& d = data();
  if (!d.has_parent) return std::nullopt;
  return SyntaxNode(tree_, d.parent);
}

ChildRange SyntaxNode::children() const {
  const NodeData& d = data();
  const auto& all = tree_->children();
  platform::invariant(std::size_t(d.children_start) + d.children_len <= all.size(), "child slice out of range");
  const ChildEntry* b = all.data() + d.children_start;
  return ChildRange(tree_, b, b + d.children_len);
}

SyntaxElement SyntaxNode::child(std::size_t i) const {
  const NodeData& d = data();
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
  std::vector<Cursor> stack;
  auto push = [&](std::uint32_t n) {
    const NodeData& d = tree->node_data(n);
    const ChildEntry* b = tree->children().data() + d.children_start;
    stack.push_back({b, b + d.children_len});
  };
  push(node);
  while (!stack.empty()) {
    Cursor& c = stack.back();
    if (c.b == c.e) {
      stack.pop_back();
      continue;
    }
    ChildEntry entry = kFromBack ? *--c.e : *c.b++;
    if (entry.is_token()) return SyntaxToken(tree, entry.index);
    push(entry.index);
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
    const NodeData& d = tree_->node_data(current_.index);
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
  const NodeData& d = tree_->node_data(current_);
  const ChildEntry* b = tree_->children().data() + d.children_start;
  for (std::uint32_t i = d.children_len; i > 0; --i) {
    if (!b[i - 1].is_token()) stack_.push_back(b[i - 1].index);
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
