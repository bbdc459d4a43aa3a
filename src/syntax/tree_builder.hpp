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
  std::uint32_t checkpoint() const;
  // Opens a node that adopts the innermost open node's children from `checkpoint` on.
  void start_node_at(std::uint32_t checkpoint, SyntaxKind kind);
  void finish_node();
  // Tokens must follow each other without gap or overlap; the first may start anywhere.
  void push_token(SyntaxKind kind, TextSize start, TextSize end) {
    const auto index = static_cast<std::uint32_t>(token_kinds_.size());
    if (start != token_bounds_.back() || end < start || index == ChildEntry::kMaxIndex) [[unlikely]] {
      misplaced_token(start, end);
    }
    if (index >= tokens_ready_) [[unlikely]] prepare_tokens(index);
    token_bounds_.push_back(end);
    token_kinds_.push_back(kind);
    if (open_.empty()) {
      token_parents_.push_back(0);
    } else {
      token_parents_.push_back(open_.back().node);
      pending_.push_back(ChildEntry{index, ChildEntry::kToken});
      pending_heights_.push_back(0);
    }
    if (!is_trivia(kind)) last_significant_end_ = end;
  }
  void push_error(std::string message, TextSize start, TextSize end);
  void push_not_analyzed_error(std::string message, TextSize start, TextSize end);

  std::uint32_t open_node_count() const { return static_cast<std::uint32_t>(open_.size()); }
  std::size_t token_count() const { return token_kinds_.size(); }
  // End of the last significant token pushed (0 before any).
  TextSize last_significant_end() const { return last_significant_end_; }
  // Greatest height among the innermost open node's child nodes from `checkpoint` on.
  std::uint32_t max_child_height_from(std::uint32_t checkpoint) const;

  SyntaxTree finish() &&;

 private:
  struct OpenNode {
    std::uint32_t node;
    std::uint32_t base;  // where its children start in pending_
    bool started_at_checkpoint;
  };

  // The first token may start past 0 (hand-built trees); any later gap or overlap stops.
  void misplaced_token(TextSize start, TextSize end);
  std::uint32_t new_node(SyntaxKind kind);
  // Room and mapped pages for the next run of tokens, nodes or child entries past `count`.
  void prepare_tokens(std::size_t count);
  void prepare_nodes(std::size_t count);
  void prepare_children(std::size_t count);

  std::string source_;
  std::vector<NodeRecord> nodes_;
  std::vector<SyntaxKind> node_kinds_;
  std::vector<TextSize> token_bounds_;  // one more than tokens: token i ends where i + 1 starts
  std::vector<std::uint32_t> token_parents_;
  std::vector<SyntaxKind> token_kinds_;
  std::vector<ChildEntry> children_;
  std::vector<SyntaxError> errors_;
  std::vector<OpenNode> open_;
  std::vector<ChildEntry> pending_;
  // Height of each pending entry (0 for tokens): the depth limit reads closed child nodes only.
  std::vector<std::uint32_t> pending_heights_;
  TextSize last_significant_end_ = 0;
  bool kept_arrays_ = false;
  // Counts at which the next run must be prepared; never reached when the text is small.
  std::size_t tokens_ready_ = 0;
  std::size_t nodes_ready_ = 0;
  std::size_t children_ready_ = 0;
  PagePrefault bounds_pages_, token_parent_pages_, token_kind_pages_;
  PagePrefault node_pages_, node_kind_pages_, children_pages_;
};

}  // namespace orvane::syntax
