// One annotation-block read per node and runner pass.
#include "engine/diagnostics/shared_annotation_blocks.hpp"

#include <optional>
#include <span>
#include <string_view>

#include "engine/annotations/description.hpp"
#include "syntax/significant_tokens.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

// Caches what is read from the comments above a node while a SharedAnnotationBlocks is alive on
// the thread. This pointer names the innermost live one; the lookups below use its caches when the
// node belongs to its tree, and otherwise read afresh. Blocks, declared types and `@type` answers
// are kept apart, each by node index and filled on first ask.
thread_local SharedAnnotationBlocks* current_blocks = nullptr;

// What the block reader gives for a node with no comment above it: most statements have
// none, and the cheap test spares them the reading.
std::shared_ptr<const annotations::AnnotationBlock> block_without_comments() {
  // Built once from no lines at all and then handed to every caller, which is why it is const.
  static const std::shared_ptr<const annotations::AnnotationBlock> empty = [] {
    annotations::AnnotationBlock block = annotations::parse_annotation_lines(std::span<const std::string_view>());
    block.description = annotations::description_from_doc_lines(std::span<const std::string_view>());
    block.class_line_start = std::nullopt;
    return std::make_shared<const annotations::AnnotationBlock>(std::move(block));
  }();
  return empty;
}

}  // namespace

SharedAnnotationBlocks::SharedAnnotationBlocks(const syntax::SyntaxTree& tree) : SharedAnnotationBlocks(tree, nullptr) {}

// `read_before` is kept as a bare pointer, so the map must outlive this object; null means there
// is nothing to take over.
SharedAnnotationBlocks::SharedAnnotationBlocks(
    const syntax::SyntaxTree& tree,
    const std::unordered_map<std::uint32_t, std::shared_ptr<const annotations::AnnotationBlock>>* read_before)
    : tree_(&tree), outer_(current_blocks), read_before_(read_before) {
  current_blocks = this;
}

// Puts back the instance found at construction, so nested instances must end in reverse order of
// their creation.
SharedAnnotationBlocks::~SharedAnnotationBlocks() { current_blocks = outer_; }

bool comments_above_hold(const syntax::SyntaxNode& node, std::string_view text) {
  // The first token by one path down the tree, as the comment-run test above finds it.
  const std::optional<std::uint32_t> first = syntax::subtree_first_token(node);
  if (!first) return false;
  const syntax::SyntaxTree& tree = node.tree();
  const auto& tokens = tree.tokens();
  const std::string_view source = tree.source();
  // Walks back from the token before the node and stops at the first code token. Line breaks are
  // skipped, so a comment trailing the previous statement, as in `x = 1 --@type number`, counts as
  // well: a yes means a block is worth reading, not that it holds the tag.
  for (std::size_t i = *first; i-- > 0;) {
    const syntax::SyntaxKind kind = tokens.kind(i);
    if (kind == syntax::SyntaxKind::Whitespace || kind == syntax::SyntaxKind::Newline) continue;
    if (kind != syntax::SyntaxKind::Comment) return false;
    if (source.substr(tokens.start(i), tokens.end(i) - tokens.start(i)).find(text) != std::string_view::npos)
      return true;
  }
  return false;
}

bool type_tag_above(const syntax::SyntaxNode& node) {
  SharedAnnotationBlocks* shared = current_blocks;
  if (!shared || shared->tree_ != &node.tree()) return comments_above_hold(node, "@type");
  if (shared->type_tags_.empty()) shared->type_tags_.resize(node.tree().nodes().size());
  if (node.index() >= shared->type_tags_.size()) [[unlikely]] return comments_above_hold(node, "@type");
  std::uint8_t& known = shared->type_tags_[node.index()];
  // 0 marks a node not asked about yet, so a no has to be stored as 1 or it would be worked out
  // again.
  if (known == 0) known = comments_above_hold(node, "@type") ? 2 : 1;
  return known == 2;
}

std::shared_ptr<const annotations::AnnotationBlock> annotation_block_of(const syntax::SyntaxNode& node) {
  // Tested before the cache, so nodes without comments take no slot in `blocks_`.
  if (!annotations::has_comment_run_above(node)) return block_without_comments();
  SharedAnnotationBlocks* shared = current_blocks;
  if (!shared || shared->tree_ != &node.tree()) {
    return std::make_shared<const annotations::AnnotationBlock>(annotations::collect_annotation_block(node));
  }
  std::shared_ptr<const annotations::AnnotationBlock>& slot = shared->blocks_[node.index()];
  if (slot) return slot;
  if (shared->read_before_) {
    if (const auto it = shared->read_before_->find(node.index()); it != shared->read_before_->end())
      slot = it->second;
  }
  // Still null when the earlier reading had no entry for this node or a null one.
  if (!slot) slot = std::make_shared<const annotations::AnnotationBlock>(annotations::collect_annotation_block(node));
  return slot;
}

std::shared_ptr<const annotations::DeclaredTypes> declared_types_of(const syntax::SyntaxNode& node) {
  SharedAnnotationBlocks* shared = current_blocks;
  if (!shared || shared->tree_ != &node.tree())
    return std::make_shared<const annotations::DeclaredTypes>(annotations::collect_declared_types(node));
  std::shared_ptr<const annotations::DeclaredTypes>& slot = shared->declared_[node.index()];
  if (!slot) slot = std::make_shared<const annotations::DeclaredTypes>(annotations::collect_declared_types(node));
  return slot;
}

}  // namespace orvane::engine::diagnostics
