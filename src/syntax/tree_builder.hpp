// Builds a SyntaxTree while parsing: open-node stack over one shared pending-children list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/page_prefault.hpp"
#include "syntax/tree.hpp"

namespace orvane::syntax {

class TreeBuilder {
 public:
  explicit TreeBuilder(std::string_view text);

  void start_node(SyntaxKind kind);
  // Child count of the innermost open node (0 when none is open).
  std::uint32_t checkpoint() const {
    return open_count_ == 0 ? 0 : pending_count_ - open_[open_count_ - 1].base;
  }
  // Opens a node that adopts the innermost open node's children from `checkpoint` on.
  void start_node_at(std::uint32_t checkpoint, SyntaxKind kind);
  void finish_node();
  // Tokens must follow each other without gap or overlap; the first may start anywhere.
  void push_token(SyntaxKind kind, TextSize start, TextSize end) {
    const std::uint32_t index = token_count_;
    if (start != token_bounds_[index] || end < start || index >= tokens_ready_) [[unlikely]] prepare_token(start, end);
    token_bounds_[index + 1] = end;
    token_kinds_[index] = kind;
    push_lexed();
  }

  // The parser's path: tokens are lexed ahead straight into the token columns, then placed
  // one by one. Tokens from token_count() on are lexed but not placed.
  struct TokenColumns {
    TextSize* bounds;  // token i spans bounds[i]..bounds[i + 1]; bounds[0] is 0
    SyntaxKind* kinds;
  };
  // Room for `count` tokens; the columns move when they grow.
  TokenColumns token_columns(std::uint32_t count) {
    if (count > tokens_ready_) prepare_tokens(count - 1);
    return TokenColumns{token_bounds_.data(), token_kinds_.data()};
  }
  // Places the next token under the innermost open node.
  void push_lexed() {
    const std::uint32_t index = token_count_++;
    if (open_count_ == 0) [[unlikely]] {
      token_parents_[index] = 0;
      return;
    }
    if (pending_count_ + kCopySlack >= pending_.size()) [[unlikely]] grow_pending();
    token_parents_[index] = innermost_;
    pending_[pending_count_] = ChildEntry{index, ChildEntry::kToken};
    pending_heights_[pending_count_] = 0;
    ++pending_count_;
  }
  void push_error(std::string message, TextSize start, TextSize end);
  void push_not_analyzed_error(std::string message, TextSize start, TextSize end);

  std::uint32_t open_node_count() const { return open_count_; }
  std::size_t token_count() const { return token_count_; }
  // End of the last significant token pushed (0 before any).
  TextSize last_significant_end() const;
  // Greatest height among the innermost open node's child nodes from `checkpoint` on.
  std::uint32_t max_child_height_from(std::uint32_t checkpoint) const;

  SyntaxTree finish() &&;

 private:
  // A closing node's children move to the tree four at a time: the pending list and the
  // child array keep room for up to three entries read or written past the end.
  static constexpr std::uint32_t kCopySlack = 3;

  struct OpenNode {
    std::uint32_t node;
    std::uint32_t base;         // where its children start in pending_
    std::uint32_t max_height;   // greatest height among its child nodes so far
    std::uint32_t first_token;  // tokens placed from here on stand in its subtree
    // Range of the significant tokens among the children it adopted when it opened.
    TextSize adopted_start;
    TextSize adopted_end;
    bool started_at_checkpoint;
  };

  // Stops on a misplaced token (the first may start past 0: hand-built trees), else makes room.
  void prepare_token(TextSize start, TextSize end);
  inline std::uint32_t new_node(SyntaxKind kind);
  // Room and mapped pages for the next run of tokens, nodes or child entries past `count`.
  void prepare_tokens(std::size_t count);
  void prepare_nodes(std::size_t count);
  void prepare_children(std::size_t count);
  void grow_pending();
  void push_open(const OpenNode& node) {
    if (open_count_ == open_.size()) [[unlikely]] open_.resize(open_.size() * 2);
    open_[open_count_++] = node;
  }

  std::string source_;
  // The tree's arrays are sized to their capacity while building; the counts say how much
  // is filled, and `finish` cuts the arrays to them.
  TreeVector<NodeRecord> nodes_;
  TreeVector<SyntaxKind> node_kinds_;
  TreeVector<TextSize> token_bounds_;  // one more than tokens: token i ends where i + 1 starts
  TreeVector<std::uint32_t> token_parents_;
  TreeVector<SyntaxKind> token_kinds_;
  TreeVector<ChildEntry> children_;
  std::uint32_t token_count_ = 0;
  std::uint32_t node_count_ = 0;
  std::uint32_t child_count_ = 0;
  std::vector<SyntaxError> errors_;
  TreeVector<OpenNode> open_;  // sized to its capacity, the innermost at open_count_ - 1
  std::uint32_t open_count_ = 0;
  std::uint32_t innermost_ = 0;  // the innermost open node, the parent of pushed tokens
  TreeVector<ChildEntry> pending_;  // sized to its capacity, filled up to pending_count_
  // Height of each pending entry (0 for tokens): the depth limit reads closed child nodes only.
  TreeVector<std::uint32_t> pending_heights_;
  std::uint32_t pending_count_ = 0;
  bool kept_arrays_ = false;
  bool map_ahead_ = false;  // fresh pages are mapped a run ahead of the fill
  // Counts at which the next run must be prepared: never past the capacity or the index limit.
  std::uint32_t tokens_ready_ = 0;
  std::uint32_t nodes_ready_ = 0;
  std::uint32_t children_ready_ = 0;
  PagePrefault bounds_pages_, token_parent_pages_, token_kind_pages_;
  PagePrefault node_pages_, node_kind_pages_, children_pages_;
};

}  // namespace orvane::syntax
