// Calls found by node kind and sorted give the same list as a plain recursive pre-order walk.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/annotations/lua_fixture.hpp"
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

}  // namespace
}  // namespace orvane::engine::annotations
