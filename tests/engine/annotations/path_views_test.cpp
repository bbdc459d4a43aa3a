// Name paths read as views into the text give exactly the segments the string paths give.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/lua_fixture.hpp"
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

}  // namespace
}  // namespace orvane::engine::annotations
