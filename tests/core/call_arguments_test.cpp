// Call argument lowering: ids in argument order, ranges with trailing comments.
#include "core/call_arguments.hpp"

#include <gtest/gtest.h>

#include "syntax/parser.hpp"

namespace orvane::core {
namespace {

using syntax::SyntaxKind;
using syntax::TextRange;

// The expression children of the first argument list of the tree.
std::vector<syntax::AstExpr> call_args(const syntax::SyntaxTree& tree) {
  std::vector<syntax::AstExpr> out;
  for (auto node : tree.root().descendant_nodes()) {
    if (node.kind() != SyntaxKind::ArgumentList) continue;
    for (std::size_t i = 0; i < node.child_count(); ++i) {
      if (auto n = node.child(i).node()) {
        if (auto e = syntax::AstExpr::cast(*n)) out.push_back(*e);
      }
    }
    break;
  }
  return out;
}

TEST(CallArguments, LowersInOrderWithRanges) {
  struct Case { std::string_view text; std::vector<TextRange> ranges; };
  const Case cases[] = {
      {"f()", {}},
      {"f(a --c\n, b)", {{2, 3}, {10, 11}}},        // the comment sits in the list, not in the argument
      {"f(a, b --[[x]] )", {{2, 3}, {5, 6}}},
      {"f(a\n, x.y + 1)", {{2, 3}, {6, 13}}},
  };
  for (const auto& c : cases) {
    auto tree = syntax::parser::parse(c.text);
    auto args = call_args(tree);
    std::uint64_t next = 100;
    std::vector<std::uint32_t> lowered_starts;
    auto result = lower_call_arguments(args, [&](const syntax::AstExpr& e) {
      lowered_starts.push_back(e.node().data().start);
      next += 10;  // as if lowering pushed several expressions
      return ExprId(next);
    });
    EXPECT_EQ(result.ranges, c.ranges) << c.text;
    ASSERT_EQ(result.ids.size(), c.ranges.size());
    for (std::size_t i = 0; i < result.ids.size(); ++i) {
      EXPECT_EQ(result.ids[i], ExprId(110 + 10 * i));
      EXPECT_EQ(lowered_starts[i], c.ranges[i].start);
    }
  }
}

// A hand-built tree whose argument node holds trailing trivia, as the
// parser may attach it: text "f(a --c\n)".
struct ArgTree {
  syntax::SyntaxTree tree;
  explicit ArgTree(std::vector<std::uint32_t> arg_tokens, syntax::TextSize arg_start, syntax::TextSize arg_end) {
    using syntax::ChildEntry;
    std::vector<syntax::TokenData> tokens{
        {0, 1, 2, SyntaxKind::Name},       {1, 2, 3, SyntaxKind::LeftBracket}, {2, 3, 4, SyntaxKind::Name},
        {3, 4, 4, SyntaxKind::Whitespace}, {4, 7, 4, SyntaxKind::Comment},     {7, 8, 4, SyntaxKind::Newline},
        {8, 9, 3, SyntaxKind::RightBracket}};
    std::vector<ChildEntry> children{{1, ChildEntry::kNode}, {2, ChildEntry::kNode}, {3, ChildEntry::kNode},
                                     {0, ChildEntry::kToken}, {1, ChildEntry::kToken}, {4, ChildEntry::kNode},
                                     {6, ChildEntry::kToken}};
    for (auto t : arg_tokens) children.push_back({t, ChildEntry::kToken});
    std::vector<syntax::NodeData> nodes{
        {0, 9, 0, 0, 1, SyntaxKind::Block, false},
        {0, 9, 0, 1, 2, SyntaxKind::FunctionCall, true},
        {0, 1, 1, 3, 1, SyntaxKind::NameRef, true},
        {1, 9, 1, 4, 3, SyntaxKind::ArgumentList, true},
        {arg_start, arg_end, 3, 7, static_cast<std::uint32_t>(arg_tokens.size()), SyntaxKind::NameRef, true}};
    tree = syntax::SyntaxTree("f(a --c\n)", std::move(nodes), std::move(tokens), std::move(children), {});
  }
  syntax::SyntaxNode arg() const { return syntax::SyntaxNode(&tree, 4); }
};

TEST(CallArguments, RangeKeepsTrailingCommentOnly) {
  // Comment inside the argument: the range ends with it, not with the line break.
  EXPECT_EQ(argument_range(ArgTree({2, 3, 4, 5}, 2, 3).arg()), (TextRange{2, 7}));
  // Only white space after the last significant token: the node's own range.
  EXPECT_EQ(argument_range(ArgTree({2, 3}, 2, 3).arg()), (TextRange{2, 3}));
  // No significant content: start 0, end of the nearest earlier non-blank token.
  EXPECT_EQ(argument_range(ArgTree({3}, syntax::kNoStart, 0).arg()), (TextRange{0, 3}));
  // No token at all.
  EXPECT_EQ(argument_range(ArgTree({}, syntax::kNoStart, 0).arg()), (TextRange{0, 0}));
}

// The range found by the full walk to the subtree's last token, then back over blanks.
TextRange range_by_full_walk(const syntax::SyntaxNode& node) {
  const syntax::NodeData& data = node.data();
  const bool significant = data.start != syntax::kNoStart;
  const syntax::TextSize start = significant ? data.start : 0;
  const syntax::TextSize end = significant ? data.end : 0;
  const auto last = node.last_token();
  if (!last) return {start, end};
  const auto& tokens = node.tree().tokens();
  for (std::size_t i = last->index() + 1; i-- > 0;) {
    if (tokens[i].end <= start) break;
    if (tokens[i].kind == SyntaxKind::Whitespace || tokens[i].kind == SyntaxKind::Newline) continue;
    return {start, tokens[i].end};
  }
  return {start, end};
}

// Every node, empty blocks, lists and trailing comments included, matches the full walk.
TEST(CallArguments, RangeMatchesFullWalkOnEveryNode) {
  const std::string_view sources[] = {
      "f(function() end, {}, g() --c\n)\n",
      "local t = { a = {}, [k] = function(...) end } -- tail\nreturn t",
      "x = a.b:c(d)(e) --[[x]]\nif a then else end\nwhile x do end",
      "f(a, (b), -c, #d, e .. 'z' --c\n, { } )",
      "f(",
  };
  for (std::string_view source : sources) {
    const auto tree = syntax::parser::parse(source);
    std::size_t nodes = 0;
    for (auto node : tree.root().descendant_nodes()) {
      EXPECT_EQ(argument_range(node), range_by_full_walk(node)) << source << " node " << node.index();
      ++nodes;
    }
    EXPECT_GT(nodes, 0u) << source;
  }
}

}  // namespace
}  // namespace orvane::core
