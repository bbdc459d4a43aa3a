// The annotation block above a node, read once per runner pass however many rules ask for
// it; outside a pass every call reads afresh.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/annotations/annotation_block.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics {

// While alive, the calls on this thread for nodes of `tree` share one block per node (the
// runner opens one per pass, so a block never outlives the tree it read).
class SharedAnnotationBlocks {
 public:
  explicit SharedAnnotationBlocks(const syntax::SyntaxTree& tree);
  // Also taking, on first ask, the blocks an analysis of `tree` already read, by node.
  SharedAnnotationBlocks(
      const syntax::SyntaxTree& tree,
      const std::unordered_map<std::uint32_t, std::shared_ptr<const annotations::AnnotationBlock>>* read_before);
  ~SharedAnnotationBlocks();
  SharedAnnotationBlocks(const SharedAnnotationBlocks&) = delete;
  SharedAnnotationBlocks& operator=(const SharedAnnotationBlocks&) = delete;

 private:
  friend std::shared_ptr<const annotations::AnnotationBlock> annotation_block_of(const syntax::SyntaxNode& node);
  friend std::shared_ptr<const annotations::DeclaredTypes> declared_types_of(const syntax::SyntaxNode& node);
  friend bool type_tag_above(const syntax::SyntaxNode& node);
  const syntax::SyntaxTree* tree_;
  std::unordered_map<std::uint32_t, std::shared_ptr<const annotations::AnnotationBlock>> blocks_;
  std::unordered_map<std::uint32_t, std::shared_ptr<const annotations::DeclaredTypes>> declared_;
  // The `@type` test's answers by node, sized on first ask: 0 not asked, 1 no, 2 yes.
  std::vector<std::uint8_t> type_tags_;
  SharedAnnotationBlocks* outer_;
  const std::unordered_map<std::uint32_t, std::shared_ptr<const annotations::AnnotationBlock>>* read_before_ = nullptr;
};

// Whether a comment between the node and the code before it holds `text`. The comment run
// a block reads lies within these, so a block whose tag is spelled with `text` (`@type` for
// a declared type) cannot come from a node without one: the cheap test spares the reading.
bool comments_above_hold(const syntax::SyntaxNode& node, std::string_view text);
// `comments_above_hold(node, "@type")`, answered once per node within a pass: two rules ask
// it of every assignment statement.
bool type_tag_above(const syntax::SyntaxNode& node);

// `annotations::collect_annotation_block(node)`, shared within a pass.
std::shared_ptr<const annotations::AnnotationBlock> annotation_block_of(const syntax::SyntaxNode& node);

// `annotations::collect_declared_types(node)`, shared within a pass: the block's declared
// types without the rest of its reading, for the rules that want only them.
std::shared_ptr<const annotations::DeclaredTypes> declared_types_of(const syntax::SyntaxNode& node);

}  // namespace orvane::engine::diagnostics
