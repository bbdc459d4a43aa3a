// The shared annotation blocks: the block reader's answer for every node, with and without
// comments above it, inside a pass and outside one; the declared types read alone likewise,
// and the `@type` test kept per node.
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

// The `@type` test kept per node answers as the plain test does, first ask and again, for
// this pass's tree and for another tree asked during it.
TEST(SharedAnnotationBlocks, TypeTagAnswersAsTheCommentTest) {
  const syntax::SyntaxTree tree = syntax::parser::parse(
      "---@type number\nlocal a = 1\n"
      "-- no tag here\nlocal b = 2\n"
      "local c = 3 ---@type string\n"
      "---@type string\n-- between\n\nd = ''\n"
      "---@class K\nlocal K = {}\n");
  const syntax::SyntaxTree other = syntax::parser::parse("local x = 1\n---@type integer\nlocal y = 2\n");
  int held = 0;
  const auto check = [&](const syntax::SyntaxTree& t) {
    for (const syntax::SyntaxNode node : t.root().descendant_nodes()) {
      const bool plain = comments_above_hold(node, "@type");
      held += plain ? 1 : 0;
      EXPECT_EQ(type_tag_above(node), plain) << "node " << node.index();
      EXPECT_EQ(type_tag_above(node), plain) << "node " << node.index();
    }
  };
  check(tree);
  const SharedAnnotationBlocks pass(tree);
  check(tree);
  check(other);
  EXPECT_GT(held, 0);
}

}  // namespace
}  // namespace orvane::engine::diagnostics
