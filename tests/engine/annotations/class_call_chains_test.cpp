// Call-chain lookups of class discovery: the naming call of a chain and the key it takes,
// the head of a chain, and calls placed in table constructors.
#include <gtest/gtest.h>

#include <string>

#include "engine/annotations/class_call_chains.hpp"
#include "engine/annotations/lua_fixture.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::Lua;
using Match = std::optional<std::pair<std::string, std::string>>;

Match match_built_name(std::string_view value, const NameParamMap& map) {
  const Lua lua(std::string("local v = ") + std::string(value));
  const NamingKeys keys(map);
  return match_built_name_call(lua.first_value().node(), keys);
}

TEST(ClassCallChains, MatchBuiltNameCall) {
  const NameParamMap lib = {{"Lib.NewClass", 1}};
  const NameParamMap bare = {{"NewClass", 1}};
  const NameParamMap second = {{"Lib.NewClass", 2}};
  struct Case {
    const char* value;
    const NameParamMap* map;
    Match expected;
  };
  const Case cases[] = {
      {"Lib.NewClass('A')", &lib, Match{{"A", "Lib.NewClass"}}},
      {"Other.NewClass(\"A\")", &lib, Match{{"A", "Lib.NewClass"}}},
      {"a.b.NewClass('\"A\"')", &lib, Match{{"A", "Lib.NewClass"}}},
      {"NewClass('A')", &lib, std::nullopt},
      {"NewClass('A')", &bare, Match{{"A", "NewClass"}}},
      {"X.NewClass('A')", &bare, Match{{"A", "NewClass"}}},
      {"Lib.NewClass(self, 'A')", &second, Match{{"A", "Lib.NewClass"}}},
      {"Lib.NewClass('A')", &second, std::nullopt},
      {"Lib.NewClass(CLASS_NAME)", &lib, std::nullopt},
      {"Lib.NewClass('A' .. x)", &lib, std::nullopt},
      // The outer call matches with a bad argument: the inner one is not consulted.
      {"Lib.NewClass(x, Lib.NewClass('B'))", &lib, std::nullopt},
      {"Lib.NewClass('A').Extend('B')", &lib, Match{{"A", "Lib.NewClass"}}},
      {"Lib.NewClass('A'):Mixin(B)", &lib, Match{{"A", "Lib.NewClass"}}},
      {"(f)('A')", &bare, std::nullopt},
      {"f()('A')", &bare, std::nullopt},
      {"Lib.NewClass [[A]]", &lib, Match{{"[[A]]", "Lib.NewClass"}}},
  };
  // One scratch kept across all the calls, as a scan keeps it, answers as fresh buffers.
  ChainMatchScratch scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(match_built_name(c.value, *c.map), c.expected);
    const Lua lua(std::string("local v = ") + c.value);
    const std::optional<BuiltClassName> found = find_built_class_name(lua.first_value().node(), NamingKeys(*c.map), scratch);
    const Match got = found ? Match(std::pair{found->name, found->path}) : std::nullopt;
    EXPECT_EQ(got, c.expected);
  }
}

TEST(ClassCallChains, KeyChoiceIsExactThenLongestThenGreatest) {
  const NameParamMap map = {{"Builder.SetName", 1}, {"Mmm.Deep.SetName", 1}, {"Zzz.Deep.SetName", 1},
                            {"Aaa.Deep.SetName", 1}};
  EXPECT_EQ(match_built_name("x.SetName('A')", map), (Match{{"A", "Zzz.Deep.SetName"}}));
  EXPECT_EQ(match_built_name("Builder.SetName('A')", map), (Match{{"A", "Builder.SetName"}}));
  EXPECT_EQ(match_built_name("SetName('A')", map), std::nullopt);
}

TEST(ClassCallChains, FindBuiltClassNameGivesTheArgumentRange) {
  const Lua lua("local v = Lib.New('Item')");
  const NameParamMap map = {{"Lib.New", 1}};
  const auto found = find_built_class_name(lua.first_value().node(), NamingKeys(map));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->range.start, lua.offset("'Item'"));
  EXPECT_EQ(found->range.end, lua.offset("'Item'") + 6);
}

TEST(ClassCallChains, InnermostCallHead) {
  using Head = std::optional<std::pair<std::string, std::string>>;
  const std::pair<const char*, Head> cases[] = {
      {"Lib.New('A'):Init()", Head{{"Lib", "New"}}},
      {"New('A')", std::nullopt},
      {"a.b.c()", Head{{"a", "b"}}},
      {"f()('x')", std::nullopt},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    const Lua lua(std::string("local v = ") + value);
    EXPECT_EQ(innermost_call_head(lua.first_value().node()), expected);
  }
}

// The one-pass link reader answers as its two single readers for every call of each chain,
// and says the path is the leaf alone only when the static path is exactly that.
TEST(ClassCallChains, ChainLinkReadsLeafAndInnerCallAtOnce) {
  std::size_t sole_leaves = 0;
  for (const char* value : {"a:b('x'):c()", "a.b.c('x')", "t['k']('x')", "t['k'].m:n()", "f()('x')", "(g)():h()",
                            "a.b[c]:d().e()", "New 'A' :Add { }", "self.x.y:z(w:v())", "f().x.y()",
                            "a:b() --[[c]] :c()", "f()['k']:m()", "m()"}) {
    SCOPED_TRACE(value);
    const Lua lua(std::string("local v = ") + value);
    for (syntax::SyntaxNode node : lua.root().descendant_nodes()) {
      if (node.kind() != syntax::SyntaxKind::FunctionCall && node.kind() != syntax::SyntaxKind::MethodCall) continue;
      const std::optional<syntax::SyntaxNode> callee = call_callee(node);
      if (!callee) continue;
      const ChainLink link = chain_link(*callee);
      EXPECT_EQ(link.leaf, plain_last_segment(*callee));
      const std::optional<syntax::SyntaxNode> inner = inner_chain_call(*callee);
      ASSERT_EQ(link.inner.has_value(), inner.has_value());
      if (inner) { EXPECT_EQ(link.inner->index(), inner->index()); }
      if (link.leaf_is_path) {
        ++sole_leaves;
        EXPECT_EQ(callee->static_path(), std::vector<std::string>{std::string(*link.leaf)});
      }
    }
  }
  // Methods and fields called on a call's result (`:c()` twice, `:Add`, `.e()`, `:h()`) and
  // plain names (`f` three times, `New`, `m`).
  EXPECT_EQ(sole_leaves, 10u);
}

TEST(ClassCallChains, TableFieldCalls) {
  const Lua lua("local M = { A = New('A'), B = { D = New('D') }, [k] = New('K'), New('P'), x = 1 }");
  std::vector<DefclassCandidate> calls;
  collect_table_field_calls(lua.first_value().node(), calls);
  std::vector<std::string> texts;
  for (const DefclassCandidate& c : calls) {
    texts.emplace_back(c.call.text());
    EXPECT_FALSE(c.assignment);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"New('A')", "New('D')", "New('K')", "New('P')"}));
  // Each enclosing constructor resumes where it left off, two levels up as well.
  calls.clear();
  const Lua nested("local M = { { { New('X') }, {}, New('Y') }, New('Z') }");
  collect_table_field_calls(nested.first_value().node(), calls);
  texts.clear();
  for (const DefclassCandidate& c : calls) texts.emplace_back(c.call.text());
  EXPECT_EQ(texts, (std::vector<std::string>{"New('X')", "New('Y')", "New('Z')"}));
  calls.clear();
  collect_table_field_calls(Lua("local M = {}").first_value().node(), calls);
  EXPECT_TRUE(calls.empty());
}

TEST(ClassCallChains, DeepInputsNeedNoDeepStack) {
  std::string chain = "local v = Lib.New('A')";
  for (int i = 0; i < 10000; ++i) chain += ":M()";
  const Lua long_chain(chain);
  const NameParamMap map = {{"Lib.New", 1}};
  EXPECT_EQ(match_built_name_call(long_chain.first_value().node(), NamingKeys(map)), (Match{{"A", "Lib.New"}}));
  EXPECT_EQ(innermost_call_head(long_chain.first_value().node()), (std::optional<std::pair<std::string, std::string>>{{"Lib", "New"}}));
  // Past the parser's nesting limit the tree is cut short; the walk still ends.
  for (int depth : {100, 5000}) {
    std::string nested = "local v = ";
    for (int i = 0; i < depth; ++i) nested += "{ a = ";
    nested += "New('X')";
    for (int i = 0; i < depth; ++i) nested += " }";
    const Lua deep(nested);
    std::vector<DefclassCandidate> calls;
    collect_table_field_calls(deep.first_value().node(), calls);
    if (depth == 100) { EXPECT_EQ(calls.size(), 1u); }
  }
}

}  // namespace
}  // namespace orvane::engine::annotations
