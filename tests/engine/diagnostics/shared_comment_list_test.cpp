// The comment list the block-reading rules share: each comment with what came between it and
// the one before (code, and whether an empty line came first), one list per pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/diagnostics/shared_comment_list.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::diagnostics {
namespace {

// A gap as text: "-" nothing, "E" empty line only, "C:<code>" code first, "EC:<code>" an
// empty line and then code.
std::string describe(const syntax::SyntaxTree& tree, const CommentGap& gap) {
  // E is written before C because the flag tells whether the empty line came ahead of the code. In
  // `--a\nlocal x\n\n--b` the empty line follows the code, so the gap reads C:local with no E.
  std::string out = gap.empty_line_first ? "E" : "";
  if (gap.has_code) {
    // The first code token is read only when the gap has code. Just that one token is quoted, so
    // `x = 1` shows as C:x.
    const syntax::TokenData first = tree.token_data(gap.first_code);
    out += "C:" + std::string(tree.source().substr(first.start, first.end - first.start));
  }
  return out.empty() ? "-" : out;
}

// Gives one entry per comment, its gap and then its text, and a last entry for the tail. A file
// without comments still yields one entry: `\n\nprint(1)\n` becomes "EC:print <end>".
std::vector<std::string> describe_all(const syntax::SyntaxTree& tree) {
  const auto list = comments_in_order(tree);
  std::vector<std::string> out;
  for (const ListedComment& comment : list->comments) {
    // Each entry names its comment twice, by token and by offset. Both must agree with the tree,
    // or the text cut out below would belong to something other than the token.
    EXPECT_EQ(tree.token_kind(comment.token), syntax::SyntaxKind::Comment);
    EXPECT_EQ(tree.token_data(comment.token).start, comment.start);
    out.push_back(describe(tree, comment.before) + " " +
                  std::string(tree.source().substr(comment.start, comment.end - comment.start)));
  }
  out.push_back(describe(tree, list->tail) + " <end>");
  return out;
}

TEST(SharedCommentList, GapsRecordCodeAndEmptyLinesBeforeEachComment) {
  struct Case {
    const char* name;
    std::string source;
    std::vector<std::string> gaps;
  };
  // The newline that ends a comment's line makes no empty line, and neither does indentation
  // before the next comment. A line holding only spaces and tabs does count as empty.
  const std::vector<Case> cases = {
      {"adjacent lines", "--a\n--b\n", {"- --a", "- --b", "- <end>"}},
      {"blank line of white space", "--a\n  \t\n--b", {"- --a", "E --b", "- <end>"}},
      {"leading empty lines", "\n\n--a\n", {"E --a", "- <end>"}},
      {"code first, then an empty line", "--a\nlocal x\n\n--b\n", {"- --a", "C:local --b", "- <end>"}},
      {"an empty line, then code", "--a\n\nx = 1\n--b\n", {"- --a", "EC:x --b", "- <end>"}},
      {"comment after code on its line", "x = 1 --a\n", {"C:x --a", "- <end>"}},
      {"white space alone is no empty line", "--a\n   --b\n", {"- --a", "- --b", "- <end>"}},
      {"code after the last comment", "--a\nreturn\n\n", {"- --a", "C:return <end>"}},
      {"no comments", "\n\nprint(1)\n", {"EC:print <end>"}},
      {"block comment", "--[[ a\n]]\n\nf()\n", {"- --[[ a\n]]", "EC:f <end>"}},
  };
  for (const Case& c : cases) {
    const syntax::SyntaxTree tree = syntax::parser::parse(c.source);
    EXPECT_EQ(describe_all(tree), c.gaps) << c.name;
  }
}

TEST(SharedCommentList, OneListPerPassAndTree) {
  const syntax::SyntaxTree tree = syntax::parser::parse("--a\nlocal b\n");
  const syntax::SyntaxTree other = syntax::parser::parse("--c\n");
  // With no pass open, each call makes its own list. Both results stay alive until the comparison
  // ends.
  EXPECT_NE(comments_in_order(tree), comments_in_order(tree));
  {
    // Sharing lasts as long as this object, so it needs a name: an unnamed temporary would be gone
    // before the next statement. The pass covers its own tree only, and calls for the other tree
    // still get separate lists.
    const SharedCommentList pass(tree);
    EXPECT_EQ(comments_in_order(tree), comments_in_order(tree));
    EXPECT_NE(comments_in_order(other), comments_in_order(other));
    EXPECT_EQ(comments_in_order(other)->comments.size(), 1U);
  }
  EXPECT_NE(comments_in_order(tree), comments_in_order(tree));
}

}  // namespace
}  // namespace orvane::engine::diagnostics
