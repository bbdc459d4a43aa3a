// The tree's hot accessors, inline: scans call them for every node they visit. They are forced
// inline because a large translation unit reaches the compiler's growth limit and would call them
// out of line, which costs more than their bodies.
#pragma once

#include "platform/invariant.hpp"
#include "syntax/tree.hpp"

namespace orvane::syntax {

namespace tree_detail {
// The stop of a child slice past the child array, out of line so the accessors stay small enough to inline.
[[noreturn]] void child_slice_out_of_range();

// The record marks a missing parent with kNoParent, and the copy turns that into a flag plus index
// 0. Since 0 is also a real node index, read has_parent before parent: the root gives parent 0
// with false, a direct child of node 0 gives parent 0 with true.
[[gnu::always_inline]] inline NodeData node_from_record(const NodeRecord& r, SyntaxKind kind) {
  const bool has_parent = r.parent != NodeRecord::kNoParent;
  return NodeData{r.start, r.end, has_parent ? r.parent : 0, r.children_start, r.children_len, kind, has_parent};
}
}  // namespace tree_detail

[[gnu::always_inline]] inline NodeData NodeTable::operator[](std::size_t i) const {
#ifdef _GLIBCXX_ASSERTIONS
  // Checked only when the standard library's own assertions are on; otherwise the caller must keep
  // i below size_.
  if (i >= size_) platform::index_out_of_range("syntax node", i, size_);
#endif
  return tree_detail::node_from_record(records_[i], kinds_[i]);
}

// ---- tree ----

[[gnu::always_inline]] inline const NodeRecord& SyntaxTree::node_record(std::uint32_t index) const {
  if (index >= node_count_.get()) [[unlikely]] platform::index_out_of_range("syntax node", index, node_count_.get());
  return nodes_[index];
}

[[gnu::always_inline]] inline NodeData SyntaxTree::node_data(std::uint32_t index) const {
  const NodeRecord& record = node_record(index);  // checks the index before the kind is read
  // Records and kinds are parallel arrays under one index, so the check above covers this read
  // too.
  return tree_detail::node_from_record(record, node_kinds_[index]);
}

// Reads the kind column alone, so a scan that filters by kind does not load the node records.
[[gnu::always_inline]] inline SyntaxKind SyntaxTree::node_kind(std::uint32_t index) const {
  if (index >= node_count_.get()) [[unlikely]] platform::index_out_of_range("syntax node", index, node_count_.get());
  return node_kinds_[index];
}

[[gnu::always_inline]] inline TokenData SyntaxTree::token_data(std::uint32_t index) const {
  if (index >= token_count_.get()) [[unlikely]] platform::index_out_of_range("syntax token", index, token_count_.get());
  const SyntaxKind kind = token_kinds_[index];
  // Tokens cover the text without gaps, so one bounds array holds both ends: token i stops where
  // token i + 1 starts. With bounds 0, 5, 6, token 1 is 5 to 6. The array has one entry more than
  // there are tokens, which keeps index + 1 valid for the last one.
  return TokenData{token_bounds_[index], token_bounds_[index + 1], token_parents_[index], kind};
}

[[gnu::always_inline]] inline SyntaxKind SyntaxTree::token_kind(std::uint32_t index) const {
  if (index >= token_count_.get()) [[unlikely]] platform::index_out_of_range("syntax token", index, token_count_.get());
  return token_kinds_[index];
}

// ---- tokens ----

[[gnu::always_inline]] inline SyntaxKind SyntaxToken::kind() const { return tree_->token_kind(index_); }

[[gnu::always_inline]] inline TextRange SyntaxToken::text_range() const {
  const TokenData t = tree_->token_data(index_);
  return TextRange{t.start, t.end};
}

[[gnu::always_inline]] inline std::string_view SyntaxToken::text() const {
  const TokenData t = tree_->token_data(index_);
  std::string_view src = tree_->source();
  // A range that does not fit the source gives an empty view instead of reading past it.
  if (t.end < t.start || t.end > src.size()) return {};
  return std::string_view(src.data() + t.start, t.end - t.start);
}

// The stored parent is used as it stands, with no optional; its index is checked once the node's
// record or kind is read.
[[gnu::always_inline]] inline SyntaxNode SyntaxToken::parent() const { return SyntaxNode(tree_, tree_->token_data(index_).parent); }

// ---- nodes ----

[[gnu::always_inline]] inline NodeData SyntaxNode::data() const { return tree_->node_data(index_); }

[[gnu::always_inline]] inline SyntaxKind SyntaxNode::kind() const { return tree_->node_kind(index_); }

[[gnu::always_inline]] inline std::size_t SyntaxNode::child_count() const { return tree_->node_record(index_).children_len; }

[[gnu::always_inline]] inline std::optional<TextRange> SyntaxNode::text_range() const {
  const NodeRecord& d = tree_->node_record(index_);
  // A node keeps kNoStart when it holds no token but trivia, so it has no range. Otherwise the
  // range leaves out leading and trailing trivia: a space at 0, a name from 1 to 4 and a space at
  // 4 give 1 to 4.
  if (d.start == kNoStart) return std::nullopt;
  return TextRange{d.start, d.end};
}

[[gnu::always_inline]] inline std::string_view SyntaxNode::text() const {
  const NodeRecord& d = tree_->node_record(index_);
  std::string_view src = tree_->source();
  // Empty here covers both a node without significant tokens and a range outside the source;
  // text_range() tells the first case apart.
  if (d.start == kNoStart || d.end < d.start || d.end > src.size()) return {};
  return std::string_view(src.data() + d.start, d.end - d.start);
}

[[gnu::always_inline]] inline std::optional<SyntaxNode> SyntaxNode::parent() const {
  const NodeRecord& d = tree_->node_record(index_);
  if (d.parent == NodeRecord::kNoParent) return std::nullopt;
  return SyntaxNode(tree_, d.parent);
}

[[gnu::always_inline]] inline ChildRange SyntaxNode::children() const {
  const NodeRecord& d = tree_->node_record(index_);
  // Widened before adding, because a 32-bit sum could wrap and pass: 4294967295 + 2 would become
  // 1. The check covers the whole slice at once.
  if (std::size_t(d.children_start) + d.children_len > tree_->child_entry_count()) [[unlikely]]
    tree_detail::child_slice_out_of_range();
  const ChildEntry* b = tree_->children().data() + d.children_start;
  return ChildRange(tree_, b, b + d.children_len);
}

[[gnu::always_inline]] inline SyntaxElement SyntaxNode::child(std::size_t i) const {
  const NodeRecord& d = tree_->node_record(index_);
  if (i >= d.children_len) platform::index_out_of_range("child", i, d.children_len);
  // i is relative to this node and counts tokens, trivia included, as well as nodes: with
  // children_start 10, child 2 is entry 12.
  return SyntaxElement(tree_, tree_->children()[d.children_start + i]);
}

// Looks at direct children only and returns the first match in text order.
[[gnu::always_inline]] inline std::optional<SyntaxNode> SyntaxNode::child_node_of_kind(SyntaxKind kind) const {
  for (SyntaxElement e : children()) {
    if (e.is_node() && e.kind() == kind) return e.as_node();
  }
  return std::nullopt;
}

[[gnu::always_inline]] inline std::optional<SyntaxToken> SyntaxNode::child_token_of_kind(SyntaxKind kind) const {
  for (SyntaxElement e : children()) {
    if (e.is_token() && e.kind() == kind) return e.as_token();
  }
  return std::nullopt;
}

// In line: the lowering asks it of every call's callee.
[[gnu::always_inline]] inline bool SyntaxNode::is_method_syntax() const {
  // The kind test comes first, so a MethodCall node is answered without scanning its children.
  return kind() == SyntaxKind::MethodCall || child_token_of_kind(SyntaxKind::Colon).has_value();
}

// Unlike the two lookups above, this accepts a node or a token of the kind.
[[gnu::always_inline]] inline bool SyntaxNode::has_child_of_kind(SyntaxKind kind) const {
  for (SyntaxElement e : children()) {
    if (e.kind() == kind) return true;
  }
  return false;
}

// ---- walks ----

[[gnu::always_inline]] inline DescendantRange SyntaxNode::descendants() const { return DescendantRange(tree_, index_); }
[[gnu::always_inline]] inline DescendantNodeRange SyntaxNode::descendant_nodes() const { return DescendantNodeRange(tree_, index_); }

inline void DescendantRange::iterator::advance() {
  if (stack_.empty()) {
    done_ = true;
    return;
  }
  done_ = false;
  current_ = stack_.back();
  stack_.pop_back();
  // A token's index belongs to the token arrays, so it must not reach node_record().
  if (!current_.is_token()) {
    const NodeRecord& d = tree_->node_record(current_.index());
    const ChildEntry* b = tree_->children().data() + d.children_start;
    // Pushed last to first, so the first child is popped next and its whole subtree comes before
    // its sibling: children a, b, c go on as c, b, a. Counting down to 1 and reading i - 1 keeps
    // the unsigned counter from wrapping.
    for (std::uint32_t i = d.children_len; i > 0; --i) stack_.push_back(b[i - 1]);
  }
}

inline void DescendantNodeRange::iterator::advance() {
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
    // Tokens are dropped before the push, so the stack can hold bare node indices and each pop is
    // a node.
    if (!b[i - 1].is_token()) stack_.push_back(b[i - 1].index());
  }
}

// ---- elements ----

[[gnu::always_inline]] inline std::optional<SyntaxNode> SyntaxElement::node() const {
  if (!is_node()) return std::nullopt;
  return as_node();
}

[[gnu::always_inline]] inline std::optional<SyntaxToken> SyntaxElement::token() const {
  if (!is_token()) return std::nullopt;
  return as_token();
}

// The same index can name a node and a token, so the entry's tag picks the table first.
[[gnu::always_inline]] inline SyntaxKind SyntaxElement::kind() const { return is_node() ? as_node().kind() : as_token().kind(); }

[[gnu::always_inline]] inline std::optional<TextRange> SyntaxElement::text_range() const {
  if (is_node()) return as_node().text_range();
  // A token always yields a range; only a node can return nullopt.
  return as_token().text_range();
}

}  // namespace orvane::syntax
