// The per-pass memos of comment reads: the doc lines above each node and the directive
// marker of each comment read as the plain readers read them, kept once per pass and tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/annotations/diagnostic_directives.hpp"
#include "engine/diagnostics/shared_comment_lines.hpp"
#include "engine/diagnostics/shared_comment_list.hpp"
#include "engine/diagnostics/shared_diagnostic_markers.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::diagnostics {
namespace {

const char* const DOCUMENTED =
    "---@class Unit\n"
    "local Unit = {}\n"
    "\n"
    "---@param amount number\n"
    "--- plain words between tags\n"
    "---| 'alias value'\n"
    "---@return number\n"
    "function Unit:heal(amount) return amount end\n"
    "-- not a doc line\n"
    "local x = 1\n";

TEST(SharedCommentLines, EveryNodeReadsAsThePlainReaderWithinAndOutsideAPass) {
  const syntax::SyntaxTree tree = syntax::parser::parse(DOCUMENTED);
  const SharedCommentLines pass(tree);
  for (const syntax::SyntaxNode node : tree.root().descendant_nodes()) {
    const CommentLines plain = analysis::ir::collect_node_comment_lines(node);
    EXPECT_EQ(*comment_lines_above(node), plain) << "node " << node.index();
    // Asked again within the pass: the kept list, not a second reading.
    EXPECT_EQ(comment_lines_above(node), comment_lines_above(node)) << "node " << node.index();
  }
}

TEST(SharedCommentLines, OneListPerNodePerPassAndTree) {
  const syntax::SyntaxTree tree = syntax::parser::parse(DOCUMENTED);
  const syntax::SyntaxTree other = syntax::parser::parse(DOCUMENTED);
  const syntax::SyntaxNode node = tree.root();
  EXPECT_NE(comment_lines_above(node), comment_lines_above(node));
  {
    const SharedCommentLines pass(tree);
    EXPECT_EQ(comment_lines_above(node), comment_lines_above(node));
    EXPECT_NE(comment_lines_above(other.root()), comment_lines_above(other.root()));
    {
      // An inner pass over another tree hides the outer one while it is open.
      const SharedCommentLines inner(other);
      EXPECT_NE(comment_lines_above(node), comment_lines_above(node));
    }
    EXPECT_EQ(comment_lines_above(node), comment_lines_above(node));
  }
  EXPECT_NE(comment_lines_above(node), comment_lines_above(node));
}

// Marker positions as the plain search finds them: at the start, after text, after the
// optional space, none, and the second of two candidates.
TEST(SharedDiagnosticMarkers, EachCommentHasThePlainSearchsMarkerInListOrder) {
  const std::string source =
      "---@diagnostic disable: undefined-global\n"
      "local a = 1 -- note ---@diagnostic disable-line: x\n"
      "--- @diagnostic enable\n"
      "---@param b number\n"
      "-- -- ---@diagnostic disable-next-line\n"
      "--[[ block ]] local c = 2\n";
  const syntax::SyntaxTree tree = syntax::parser::parse(source);
  for (const bool in_pass : {false, true}) {
    SCOPED_TRACE(in_pass ? "in a pass" : "outside a pass");
    std::optional<SharedCommentList> comments_pass;
    std::optional<SharedDiagnosticMarkers> markers_pass;
    if (in_pass) {
      comments_pass.emplace(tree);
      markers_pass.emplace(tree);
    }
    const auto comments = comments_in_order(tree);
    const auto markers = diagnostic_markers(tree);
    ASSERT_EQ(markers->size(), comments->comments.size());
    std::size_t found = 0;
    for (std::size_t i = 0; i < markers->size(); ++i) {
      const ListedComment& c = comments->comments[i];
      const auto plain = annotations::find_diagnostic_marker(tree.source().substr(c.start, c.end - c.start));
      const auto& kept = (*markers)[i];
      ASSERT_EQ(kept.has_value(), plain.has_value()) << i;
      if (!kept) continue;
      ++found;
      EXPECT_EQ(kept->position, plain->position) << i;
      EXPECT_EQ(kept->rest, plain->rest) << i;
    }
    EXPECT_EQ(found, 4U);
    EXPECT_EQ(diagnostic_markers(tree) == markers, in_pass);
  }
}

}  // namespace
}  // namespace orvane::engine::diagnostics
