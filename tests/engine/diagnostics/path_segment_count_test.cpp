// The counted static path agrees with the built one on every node of chains mixing dots,
// methods, brackets with string, number, name and computed keys, calls and parentheses;
// the counted variables of a list agree with the listed ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/diagnostics/path_segment_count.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::diagnostics {
namespace {

TEST(StaticPathSegmentCount, AgreesWithTheBuiltPathOnEveryNode) {
  const char* sources[] = {
      "local x = a.b.c\nprint(a['k'].d, a[\"k\"][\"l\"], a[1].e, a[k].f, a[k .. 'x'].g, a[''], a[[[long]]])\n",
      "a:m(1).b:n()\nlocal y = (a).b\nlocal z = f().g.h\nt.u.v = a.b[c.d]['e']\n",
      "function a.b.c:d() return self.e[self.f] end\nlocal w = a[b][c]\n",
      "local q = a.\n",  // an unfinished chain
      "local r = a.b.c.d.e[\"f\"].g\nx = (a.b).c.d\n",  // long chains, cut at every limit
  };
  for (const char* source : sources) {
    const syntax::SyntaxTree tree = syntax::parser::parse(source);
    for (const syntax::SyntaxNode node : tree.root().descendant_nodes()) {
      std::vector<std::string> built;
      node.static_path_segments(built);
      EXPECT_EQ(static_path_segment_count(node), built.size()) << source << " at node " << node.index();
      // A capped count stops at its limit and agrees below it.
      for (const std::size_t limit : {1u, 2u, 3u})
        EXPECT_EQ(static_path_segment_count_up_to(node, limit), std::min(built.size(), limit))
            << source << " at node " << node.index() << " up to " << limit;
    }
  }
}

TEST(VarChildCount, AgreesWithTheListedVariables) {
  // Target lists of every variable kind, with a call and a literal where no variable can be.
  const syntax::SyntaxTree tree = syntax::parser::parse(
      "a, b.c, d[1], e:f().g = 1, 2, 3, 4\nlocal h, i = 1\nf() = 1\nx, 1 = 2\n");
  for (const syntax::SyntaxNode node : tree.root().descendant_nodes())
    EXPECT_EQ(var_child_count(node), node.var_children().size()) << "node " << node.index();
}

}  // namespace
}  // namespace orvane::engine::diagnostics
