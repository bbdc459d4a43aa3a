// Calls found by node kind and sorted give the same list as a plain recursive pre-order walk; the
// list-free readers of child expressions, one-segment paths and calls outside value lists agree
// with the list-building reading on every node.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/node_reads.hpp"
#include "engine/annotations/tree_walks.hpp"

namespace orvane::engine::annotations {
namespace {

using syntax::SyntaxKind;
using syntax::SyntaxNode;
using testing::Lua;

void walk(const SyntaxNode& node, bool method_calls_only, std::vector<std::uint32_t>& out) {
  const SyntaxKind kind = node.kind();
  const bool call = kind == SyntaxKind::MethodCall || (!method_calls_only && kind == SyntaxKind::FunctionCall);
  if (call && node.text_range()) out.push_back(node.index());
  for (syntax::SyntaxElement e : node.children()) {
    if (e.is_node()) walk(e.as_node(), method_calls_only, out);
  }
}

std::vector<std::uint32_t> preorder(const SyntaxNode& block, bool method_calls_only) {
  std::vector<std::uint32_t> out;
  walk(block, method_calls_only, out);
  return out;
}

// Nested calls, method chains, calls in table literals, parentheses and function bodies.
std::string random_expression(std::uint32_t& seed, int depth) {
  const auto next = [&](std::uint32_t n) { return seed = seed * 1103515245u + 12345u, (seed >> 8) % n; };
  if (depth == 0) return next(2) == 0 ? "a" : "'s'";
  const auto arguments = [&] {
    std::string out;
    for (std::uint32_t i = 0, n = next(3); i < n; ++i) out += (i ? ", " : "") + random_expression(seed, depth - 1);
    return out;
  };
  switch (next(7)) {
    case 0: return "f(" + arguments() + ")";
    case 1: return "o:m(" + arguments() + ")";
    case 2: return random_expression(seed, depth - 1) + ":c(" + arguments() + ")";
    case 3: return "{ k = " + random_expression(seed, depth - 1) + ", " + random_expression(seed, depth - 1) + " }";
    case 4: return "(" + random_expression(seed, depth - 1) + ")(" + arguments() + ")";
    case 5: return "function() local x = " + random_expression(seed, depth - 1) + " end";
    default: return "g." + std::string(next(2) ? "h" : "i") + "(" + arguments() + "):n()";
  }
}

TEST(CallsInPreorder, MatchThePreorderWalk) {
  std::vector<std::string> texts = {
      "",
      "f()\no:m()\n",
      "a:b():c():d()\nf(g(h()), o:m(x:y()))\n",
      "local t = { a = f(), b = { c = o:m(g()) } }\n",
      "function F() return o:m(f()) end\nif x then y:z() else w() end\n",
      "(f)():m()\nf 'x' :m { }\n",
  };
  std::uint32_t seed = 11;
  std::string all;
  for (int round = 0; round < 40; ++round) {
    std::string text;
    for (int line = 0; line < 6; ++line) text += (line % 2 ? "x = " : "p(") + random_expression(seed, 4) + (line % 2 ? "\n" : ")\n");
    all += text;
    texts.push_back(std::move(text));
  }
  // Offsets past a few thousand bytes, and one long chain: the order must hold across them.
  std::string chain = "x = a";
  for (int link = 0; link < 3000; ++link) chain += ":c(f())";
  texts.push_back(all + chain + "\n" + all);
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const Lua lua(text);
    // The whole file and each function body on its own.
    std::vector<SyntaxNode> blocks = {lua.root()};
    for (SyntaxNode node : lua.root().descendant_nodes()) {
      if (node.kind() == SyntaxKind::Block && node.index() != 0) blocks.push_back(node);
    }
    for (const SyntaxNode& block : blocks) {
      for (const bool methods : {true, false}) {
        EXPECT_EQ(calls_in_preorder(block, methods), preorder(block, methods)) << "block " << block.index();
      }
    }
  }
}

// The definition the list-free walk replaces: any call below a child outside the value lists.
bool call_outside_value_lists_by_descent(const SyntaxNode& node) {
  for (syntax::SyntaxElement e : node.children()) {
    if (!e.is_node() || e.kind() == SyntaxKind::ExpressionList || e.kind() == SyntaxKind::ArgumentList) continue;
    for (SyntaxNode d : e.as_node().descendant_nodes()) {
      if (d.kind() == SyntaxKind::FunctionCall || d.kind() == SyntaxKind::MethodCall) return true;
    }
  }
  return false;
}

TEST(ChildExpressions, ListFreeReadersAgreeWithTheLists) {
  std::uint32_t seed = 5;
  std::string text = "local a, b = 1, f(x)\nt[g()].x, u = a and b or c, -d\nx = a.b['c'].d\ny = (a)\nz = a[1]\n";
  for (int line = 0; line < 30; ++line) text += "p(" + random_expression(seed, 4) + ", q.r, 's')\n";
  const Lua lua(text);
  std::size_t checked = 0;
  for (SyntaxNode node : lua.root().descendant_nodes()) {
    const std::vector<syntax::AstExpr> list = node.child_expressions();
    std::vector<std::uint32_t> visited;
    for_each_child_expression(node, [&](const syntax::AstExpr& e) {
      visited.push_back(e.node().index());
      return true;
    });
    std::vector<std::uint32_t> expected;
    for (const syntax::AstExpr& e : list) expected.push_back(e.node().index());
    EXPECT_EQ(visited, expected) << node.text();
    EXPECT_EQ(child_expression_count(node), list.size());
    EXPECT_EQ(child_expression_count(node, 2), std::min<std::size_t>(list.size(), 2));
    for (std::size_t i = 0; i <= list.size(); ++i) {
      const std::optional<syntax::AstExpr> at = child_expression_at(node, i);
      ASSERT_EQ(at.has_value(), i < list.size()) << node.text() << " at " << i;
      if (at) {
        EXPECT_EQ(at->node().index(), list[i].node().index());
      }
    }
    const std::vector<std::string> path = node.static_path();
    const std::optional<std::string_view> sole = sole_path_segment(node);
    EXPECT_EQ(sole.has_value(), path.size() == 1) << node.text();
    if (sole && path.size() == 1) {
      EXPECT_EQ(*sole, path[0]);
    }
    EXPECT_EQ(has_call_outside_value_lists(node), call_outside_value_lists_by_descent(node)) << node.text();
    checked += list.size();
  }
  EXPECT_GT(checked, 100u);
}

// The first Name as a search of the subtree's whole token run, the form the descent replaces.
std::optional<std::uint32_t> first_name_in_token_run(const SyntaxNode& node) {
  const std::optional<syntax::SyntaxToken> first = node.first_token();
  const std::optional<syntax::SyntaxToken> last = node.last_token();
  if (!first || !last) return std::nullopt;
  for (std::uint32_t i = first->index(); i <= last->index(); ++i) {
    if (node.tree().token_kind(i) == SyntaxKind::Name) return i;
  }
  return std::nullopt;
}

// On every node: subtrees without a Name (literals, strings, `...`), names behind parentheses,
// comments and keywords, and nesting deeper than the descent keeps track of, with and without
// a Name at the bottom and after the deep part.
TEST(FirstNameToken, DescentAgreesWithTheTokenRunSearch) {
  const std::string deep_open(40, '(');
  const std::string deep_close(40, ')');
  std::string text = "x = (\"s\"):m(1)\nlocal t = { [1] = --[[c]] a, ... }\nreturn not -#b\n"
                     "y = " + deep_open + "z" + deep_close + "\n" +
                     "w = " + deep_open + "1" + deep_close + " + v\n" +
                     "u = " + deep_open + "'only'" + deep_close + "\n" +
                     "q = {{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{ r }}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}\n";
  std::uint32_t seed = 23;
  for (int line = 0; line < 30; ++line) text += "p(" + random_expression(seed, 4) + ")\n";
  const Lua lua(text);
  std::size_t without_name = 0;
  for (SyntaxNode node : lua.root().descendant_nodes()) {
    const std::optional<NameToken> found = first_name_token(node);
    const std::optional<std::uint32_t> expected = first_name_in_token_run(node);
    ASSERT_EQ(found.has_value(), expected.has_value()) << node.text();
    if (!found) {
      ++without_name;
      continue;
    }
    EXPECT_EQ(found->token, *expected) << node.text();
    const syntax::SyntaxToken token(&lua.tree, *expected);
    EXPECT_EQ(found->text, token.text());
    EXPECT_EQ(found->start, token.text_range().start);
  }
  EXPECT_GT(without_name, 0u);
}

}  // namespace
}  // namespace orvane::engine::annotations
