// One annotation-block read per node and runner pass.
#include "engine/diagnostics/shared_annotation_blocks.hpp"

namespace orvane::engine::diagnostics {

namespace {

thread_local SharedAnnotationBlocks* current_blocks = nullptr;

}  // namespace

SharedAnnotationBlocks::SharedAnnotationBlocks(const syntax::SyntaxTree& tree) : tree_(&tree), outer_(current_blocks) {
  current_blocks = this;
}

SharedAnnotationBlocks::~SharedAnnotationBlocks() { current_blocks = outer_; }

std::shared_ptr<const annotations::AnnotationBlock> annotation_block_of(const syntax::SyntaxNode& node) {
  SharedAnnotationBlocks* shared = current_blocks;
  if (!shared || shared->tree_ != &node.tree()) {
    return std::make_shared<const annotations::AnnotationBlock>(annotations::collect_annotation_block(node));
  }
  std::shared_ptr<const annotations::AnnotationBlock>& slot = shared->blocks_[node.index()];
  if (!slot) slot = std::make_shared<const annotations::AnnotationBlock>(annotations::collect_annotation_block(node));
  return slot;
}

}  // namespace orvane::engine::diagnostics
