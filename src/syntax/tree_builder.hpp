// Builds a SyntaxTree while parsing: open-node stack over one shared pending-children list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
  void push_token(SyntaxKind kind, TextSize start, TextSize end) {
    const auto index = static_cast<std::uint32_t>(tokens_.size());
    if (open_.empty()) {
      tokens_.push_back(TokenData{start, end, 0, kind});
    } else {
      tokens_.push_back(TokenData{start, end, open_.back().node, kind});
      pending_.push_back(ChildEntry{index, ChildEntry::kToken});
    }
    if (!is_trivia(kind)) last_significant_end_ = end;
  }
  void push_error(std::string message, TextSize start, TextSize end);
  void push_not_analyzed_error(std::string message, TextSize start, TextSize end);

  std::uint32_t open_node_count() const { return static_cast<std::uint32_t>(open_.size()); }
  std::size_t token_count() const { return tokens_.size(); }
  // End of the last significant token pushed (0 before any).
  TextSize last_significant_end() const { return last_significant_end_; }
  std::uint32_t node_height(std::uint32_t node) const;
  // Greatest height among the innermost open node's child nodes from `checkpoint` on.
  std::uint32_t max_child_height_from(std::uint32_t checkpoint) const;

  SyntaxTree finish() &&;

 private:
  struct OpenNode {
    std::uint32_t node;
    std::uint32_t base;  // where its children start in pending_
    bool started_at_checkpoint;
  };

  std::string source_;
  std::vector<NodeData> nodes_;
  std::vector<TokenData> tokens_;
  std::vector<ChildEntry> children_;
  std::vector<SyntaxError> errors_;
  std::vector<OpenNode> open_;
  std::vector<ChildEntry> pending_;
  std::vector<std::uint32_t> heights_;
  TextSize last_significant_end_ = 0;
};

}  // namespace orvane::syntax
