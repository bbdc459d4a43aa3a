// The shared annotation blocks: the block reader's answer for every node, with and without
// comments above it, inside a pass and outside one; the declared types read alone likewise.
#include <gtest/gtest.h>

#include "engine/annotations/annotation_block.hpp"
#include "engine/diagnostics/shared_annotation_blocks.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::diagnostics {
namespace {

TEST(SharedAnnotationBlocks, EveryNodeReadsAsTheBlockReaderReadsIt) {
  const syntax::SyntaxTree tree = syntax::parser::parse(
      "---@class A\n---@field x number\nlocal A = {}\n"
      "--- plain prose\n---@param a number\n---@return string\nfunction A.f(a) return '' end\n"
      "-- a plain comment\nlocal b = 1\n"
      "local c = 2 ---@type number\n"
      "---@type string\nlocal d, e = '', 3\n");
  const auto check_all = [&] {
    for (const syntax::SyntaxNode node : tree.root().descendant_nodes()) {
      const annotations::AnnotationBlock block = annotations::collect_annotation_block(node);
      EXPECT_EQ(*annotation_block_of(node), block) << "node " << node.index();
      const std::shared_ptr<const annotations::DeclaredTypes> declared = declared_types_of(node);
      EXPECT_EQ(declared->first, block.declared_type) << "node " << node.index();
      EXPECT_EQ(declared->rest, block.declared_type_rest) << "node " << node.index();
    }
  };
  check_all();
  const SharedAnnotationBlocks pass(tree);
  check_all();
  // A second question in the pass is answered from the first reading.
  for (const syntax::SyntaxNode node : tree.root().descendant_nodes()) {
    if (annotations::has_comment_run_above(node)) { EXPECT_EQ(annotation_block_of(node), annotation_block_of(node)); }
    EXPECT_EQ(declared_types_of(node), declared_types_of(node));
  }
}

}  // namespace
}  // namespace orvane::engine::diagnostics
