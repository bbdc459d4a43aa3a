// The subtree marks agree with a search of each node's descendants.
#include "engine/annotations/subtree_marks.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/annotations/lua_fixture.hpp"

namespace orvane::engine::annotations {
namespace {

using syntax::SyntaxKind;
using testing::Lua;

bool subtree_has(const syntax::SyntaxNode& node, SyntaxKind kind) {
  for (syntax::SyntaxNode n : node.descendant_nodes()) {
    if (n.kind() == kind) return true;
  }
  return false;
}

TEST(SubtreeMarks, AgreeWithADescendantSearchOnEveryNode) {
  // Functions and assignments under nodes the parser wraps after their children (binary
  // operators, call suffixes, method chains), under table constructors and call arguments, and
  // subtrees holding neither.
  const char* sources[] = {
      "local t = setmetatable({}, { __index = function(self, k) local v = g(k) v.x = 1 return v end })\n"
      "local ok = cond and (function() local w = g() w.y = 2 end)() or a.b:c(function() z = 1 end)\n"
      "x, y = 1, f(2) + h(3) * -k\nif a then b.c = { d = 1 } elseif e then else q = 3 end\n"
      "for i = 1, n do local r = i end\nwhile p do p = p.next end\nreturn 1 + 2\n",
      "",
      "local a = 1 + 2 * 3",
      "f(function() end)(function() t.x = 1 end)",
      "local x = (",  // broken input: error nodes
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    Lua lua(source);
    const SubtreeMarks marks(lua.tree);
    for (std::uint32_t i = 0; i < lua.tree.nodes().size(); ++i) {
      const syntax::SyntaxNode node(&lua.tree, i);
      EXPECT_EQ(marks.holds(i, SubtreeMarks::kFunction), subtree_has(node, SyntaxKind::FunctionDefinition)) << i;
      EXPECT_EQ(marks.holds(i, SubtreeMarks::kAssignment), subtree_has(node, SyntaxKind::AssignStatement)) << i;
      EXPECT_EQ(marks.holds(i, SubtreeMarks::kFunction | SubtreeMarks::kAssignment),
                marks.holds(i, SubtreeMarks::kFunction) || marks.holds(i, SubtreeMarks::kAssignment));
    }
  }
}

}  // namespace
}  // namespace orvane::engine::annotations
