// Name paths read as views into the text, and the string arguments of calls read without the
// callee's path, give exactly what the fuller readings give.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/name_paths.hpp"
#include "engine/annotations/scan_syntax.hpp"
#include "engine/annotations/tree_walks.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::Lua;

// Every node of each text, so call, method, bracket and parenthesised forms are all compared,
// not only the chains the scan happens to ask about.
TEST(PathViews, EqualStringPathsOnEveryNode) {
  const char* const texts[] = {
      "a.b.c = 1\n",
      "a['k'].b = 1\nt[\"x\"][\"y\"] = 2\nt[''] = 3\n",
      "t[1] = 1\nt[k] = 2\nt[k].x = 3\nt[\"a\" .. b] = 4\nt[[[long]]] = 5\nt['it''s'] = 6\n",
      "f().x = 1\n(a).b = 2\na.b(c).d = 3\nx = a:b(c)\nx = a.b:c(d).e\n",
      "function NS.Sub:Method(x) self.f = x end\nlocal function g() end\n",
      "local v = M.a[\"b\"].c\nlocal w = ('s'):rep(2)\nfor k, v in pairs(T.list) do T[k] = v end\n",
      "_G.Name = 1\n_G[\"Other\"].x = 2\nlocal t = { a = { b = c.d } }\n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const Lua lua(text);
    for (syntax::SyntaxNode node : lua.root().descendant_nodes()) {
      std::vector<std::string> strings;
      node.static_path_segments(strings);
      std::vector<std::string_view> views;
      static_path_views(node, views);
      ASSERT_EQ(views.size(), strings.size()) << node.text();
      for (std::size_t i = 0; i < views.size(); ++i) EXPECT_EQ(views[i], strings[i]) << node.text();
      EXPECT_EQ(static_path_strings(node), strings) << node.text();
    }
  }
}

// Views are appended, like segments: a caller reusing its list clears it itself.
TEST(PathViews, AppendsToTheList) {
  const Lua lua("a.b = 1\n");
  std::vector<std::string_view> views{"x"};
  static_path_views(lua.nth(syntax::SyntaxKind::DotAccess), views);
  EXPECT_EQ(views, (std::vector<std::string_view>{"x", "a", "b"}));
}

// `call_string_arguments` accepts exactly the calls `tree_node_to_name_path` accepts, with its
// argument texts: every call of the texts, nested and chained ones included.
TEST(PathViews, CallStringArgumentsMatchTheNamePathReading) {
  const char* const texts[] = {
      "Register(\"A\", 'B')\nRegister(\"A\", b)\nRegister()\nRegister('')\n",
      "a.b:c(\"A\")\nf()(\"A\")\nf(\"x\"):g(\"y\")\nt[1](\"A\")\nt[\"k\"](\"A\")\n",
      "(f)(\"A\")\nf[[long]]\nf\"s\"\nf(\"unterminated)\nlocal x = Make(\"A\", Make(\"B\"))\n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const Lua lua(text);
    for (syntax::SyntaxNode node : lua.root().descendant_nodes()) {
      if (node.kind() != syntax::SyntaxKind::FunctionCall && node.kind() != syntax::SyntaxKind::MethodCall) continue;
      std::vector<std::string> expected;
      if (auto analysed = tree_node_to_name_path(node)) {
        for (const CallArgument& argument : analysed->arguments) expected.push_back(argument.text);
      }
      EXPECT_EQ(call_string_arguments(node), expected) << node.text();
    }
  }
}

}  // namespace
}  // namespace orvane::engine::annotations
