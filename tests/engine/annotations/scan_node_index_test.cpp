// The node index: subtree marks agree with a search of each node's descendants, and the node
// lists with a filter of the node array.
#include "engine/annotations/scan_node_index.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/annotations/lua_fixture.hpp"

namespace orvane::engine::annotations {
namespace {

using syntax::SyntaxKind;
using testing::Lua;

// Checks the one-pass node index against slow but simple references. For every position in the
// node array of a parsed source, subtree_has searches the node's descendants and the result must
// equal the index's mark. The same loop gathers the binding nodes, calls and declaration count by
// node kind, and these are compared with the index's lists once the loop is done. Positions in the
// node array are the shared key, so both sides must read the same tree.
bool subtree_has(const syntax::SyntaxNode& node, SyntaxKind kind) {
  for (syntax::SyntaxNode n : node.descendant_nodes()) {
    if (n.kind() == kind) return true;
  }
  return false;
}

TEST(ScanNodeIndex, AgreesWithASearchOfTheTree) {
  // Functions and assignments under nodes the parser wraps after their children (binary
  // operators, call suffixes, method chains), under table constructors and call arguments, and
  // subtrees holding neither.
  const char* sources[] = {
      "local t = setmetatable({}, { __index = function(self, k) local v = g(k) v.x = 1 return v end })\n"
      "local ok = cond and (function() local w = g() w.y = 2 end)() or a.b:c(function() z = 1 end)\n"
      "x, y = 1, f(2) + h(3) * -k\nif a then b.c = { d = 1 } elseif e then else q = 3 end\n"
      "for i = 1, n do local r = i end\nwhile p do p = p.next end\nfor k, v in pairs(t) do end\nreturn 1 + 2\n",
      "",
      "local a = 1 + 2 * 3",
      "f(function() end)(function() t.x = 1 end)",
      "local x = (",  // broken input: error nodes
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    Lua lua(source);
    const ScanNodeIndex marks(lua.tree);
    std::vector<std::uint32_t> binding_nodes;
    std::vector<std::uint32_t> calls;
    std::size_t declarations = 0;
    for (std::uint32_t i = 0; i < lua.tree.nodes().size(); ++i) {
      const syntax::SyntaxNode node(&lua.tree, i);
      // Local assignments and loops are left out here though they bind names: "local a = 1 + 2 *
      // 3" gives one binding node and no declaration.
      if (node.kind() == SyntaxKind::AssignStatement || node.kind() == SyntaxKind::FunctionDefinition) ++declarations;
      // Positions are added in ascending order, so the comparisons after the loop check the order
      // of the index's lists as well as their content.
      switch (node.kind()) {
        case SyntaxKind::AssignStatement:
        case SyntaxKind::LocalAssignStatement:
        case SyntaxKind::FunctionDefinition:
        case SyntaxKind::ForCountLoop:
        case SyntaxKind::ForInLoop:
        case SyntaxKind::ParameterList: binding_nodes.push_back(i); break;
        case SyntaxKind::FunctionCall:
        case SyntaxKind::MethodCall: calls.push_back(i); break;
        default: break;
      }
      // A Block below a node is enough for the binding mark, although Block is not among the kinds
      // gathered in binding_nodes.
      const bool binds = subtree_has(node, SyntaxKind::Block) || subtree_has(node, SyntaxKind::LocalAssignStatement) ||
                         subtree_has(node, SyntaxKind::AssignStatement) || subtree_has(node, SyntaxKind::ForCountLoop) ||
                         subtree_has(node, SyntaxKind::ForInLoop);
      EXPECT_EQ(marks.holds(i, ScanNodeIndex::kBinding), binds) << i;
      EXPECT_EQ(marks.holds(i, ScanNodeIndex::kFunction), subtree_has(node, SyntaxKind::FunctionDefinition)) << i;
      EXPECT_EQ(marks.holds(i, ScanNodeIndex::kAssignment), subtree_has(node, SyntaxKind::AssignStatement)) << i;
      // Marks joined with | ask for either one, not both: a subtree with an assignment and no
      // function still answers yes.
      EXPECT_EQ(marks.holds(i, ScanNodeIndex::kFunction | ScanNodeIndex::kAssignment),
                marks.holds(i, ScanNodeIndex::kFunction) || marks.holds(i, ScanNodeIndex::kAssignment));
    }
    EXPECT_EQ(std::vector<std::uint32_t>(marks.binding_nodes().begin(), marks.binding_nodes().end()), binding_nodes);
    EXPECT_EQ(std::vector<std::uint32_t>(marks.calls().begin(), marks.calls().end()), calls);
    EXPECT_EQ(marks.declaration_count(), declarations);
  }
}

}  // namespace
}  // namespace orvane::engine::annotations
