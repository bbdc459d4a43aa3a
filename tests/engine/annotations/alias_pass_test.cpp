// Local path aliases and local copies of globals: candidates, binding counts, scopes, resolution
// through earlier aliases, and the bound on alias chains.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/annotations/local_aliases.hpp"
#include "engine/annotations/scan_fixture.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::Lua;
using testing::Scanned;

std::string joined(const std::vector<std::string>& path) {
  std::string out;
  for (const std::string& s : path) out += (out.empty() ? "" : ".") + s;
  return out;
}

std::string alias_of(const Scanned& s, std::string_view name) {
  const PathAliasEntry* alias = s.at(s.state.local_path_aliases, name);
  return alias ? joined(alias->path) : "-";
}

std::string copy_of(const Scanned& s, std::string_view name) {
  const GlobalCopyEntry* copy = s.at(s.state.local_global_copies, name);
  return copy ? copy->global : "-";
}

TEST(AliasPass, PathAliases) {
  struct Case {
    const char* source;
    const char* name;
    const char* expected;  // "-" for none
  };
  const Case cases[] = {
      {"---@class Core\nlocal Core = {}\nlocal L = Core.L", "L", "Core.L"},
      {"local L = Lib.L", "L", "-"},
      {"local _, NS = ...\nlocal A = NS.A\nlocal B = A.Sub", "B", "NS.A.Sub"},
      {"local _, NS = ...\nlocal A = NS.A\nlocal B = A.Sub", "A", "NS.A"},
      {"---@class Core\nlocal Core = {}\nlocal L = Core.L\nfunction f() L = nil end", "L", "-"},
      {"---@class Core\nlocal Core = {}\nlocal N\nif x then N = Core.A end", "N", "Core.A"},
      {"---@class Core\nlocal Core = {}\nlocal N\nif x then N = Core.A else N = Core.B end", "N", "-"},
      {"---@class Core\nlocal Core = {}\nlocal N\nif x then N = Core.A else N = f() end", "N", "Core.A"},
      {"---@class Core\nlocal Core = {}\nlocal N\nif x then N = Core.A end\nN = 1", "N", "-"},
      {"---@class Core\nlocal Core = {}\nlocal N\nN = Core.A", "N", "Core.A"},
      {"---@class Core\nlocal Core = {}\nlocal N = 1\nN = Core.A", "N", "-"},
      {"---@class Core\nlocal Core = {}\n---@class M\nlocal M = Core.M", "M", "-"},
      {"---@class Core\nlocal Core = {}\n---@type Mod\nlocal M = Core.M", "M", "-"},
      {"---@class Core\nlocal Core = {}\nlocal x = Core[k].y", "x", "-"},
      {"local x = (f()).y", "x", "-"},
      {"---@class Core\nlocal Core = {}\nlocal L = Core", "L", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Scanned s(c.source);
    EXPECT_EQ(alias_of(s, c.name), c.expected);
  }
}

TEST(AliasPass, AliasHoldsFromItsStatement) {
  Scanned s("---@class Core\nlocal Core = {}\nlocal L = Core.L");
  EXPECT_EQ(s.at(s.state.local_path_aliases, "L")->offset, s.offset("local L"));
}

// The binding counts find every other binding of a candidate's name, in any body, however long
// the name, and no binding of another name that shares its length or its first letter.
TEST(AliasPass, BindingCountsMatchWholeNames) {
  const std::string longer(64, 'L');
  const std::string longest(100, 'L');
  const std::string longest_other = std::string(99, 'L') + "x";
  struct Case {
    std::string name;
    std::string rebinding;  // statements after the candidate
    const char* expected;
  };
  const Case cases[] = {
      {"L", "function f() L = nil end", "-"},
      {"L", "function f() local L end", "-"},
      {"L", "function f(L) end", "-"},
      {"L", "function f() M = nil end\nfunction g() local La, l end", "Core.L"},
      {"Lx", "function f() Ly = nil end\nfor Lz in g() do end", "Core.L"},
      {longer, "function f() " + longer + " = nil end", "-"},
      {longest, "function f() local " + longest + " end", "-"},
      {longest, "function f() local " + longest_other + " end", "Core.L"},
      // File-level bindings: a second `local`, a later name of one, a later target of an
      // assignment, one inside a block; a read binds nothing.
      {"L", "local L = 2", "-"},
      {"L", "local M, L", "-"},
      {"L", "M, L = 1, 2", "-"},
      {"L", "do L = nil end", "-"},
      {"L", "M = L\nlocal N = L", "Core.L"},
  };
  for (const Case& c : cases) {
    const std::string source = "---@class Core\nlocal Core = {}\nlocal " + c.name + " = Core.L\n" + c.rebinding;
    SCOPED_TRACE(source);
    Scanned s(source);
    EXPECT_EQ(alias_of(s, c.name), c.expected);
  }
}

TEST(AliasPass, LocalCopiesOfGlobals) {
  struct Case {
    const char* source;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"local print = print", "print", "print"},
      {"local tinsert = _G.tinsert", "tinsert", "tinsert"},
      {"local _G = _G\nlocal tinsert = _G.tinsert", "tinsert", "-"},
      {"local g = 1\nlocal f = g", "f", "-"},
      {"local g\nlocal f = g", "f", "g"},
      {"local f = g\nf = 2", "f", "-"},
      {"local a, b = x, y", "a", "-"},
      {"local t = _G.a.b", "t", "-"},
      {"local x = _G[k]", "x", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Scanned s(c.source);
    EXPECT_EQ(copy_of(s, c.name), c.expected);
  }
}

// One `local` statement is read for both kinds at once: a class or declared type on the name
// rules out the path alias only, and a value that is no name path gives neither.
TEST(AliasPass, BothKindsOfOneStatement) {
  struct Case {
    const char* source;
    const char* name;
    const char* alias;
    const char* copy;
  };
  const Case cases[] = {
      {"---@class M\nlocal M = GetTime", "M", "-", "GetTime"},
      {"---@type Clock\nlocal M = GetTime", "M", "-", "GetTime"},
      {"local _, NS = ...\nlocal t = NS.x", "t", "NS.x", "-"},
      {"local _, NS = ...\n---@class T\nlocal T = NS.T", "T", "-", "-"},
      {"local tinsert = _G.tinsert", "tinsert", "-", "tinsert"},
      {"local _, NS = ...\nlocal t = NS[k]", "t", "-", "-"},
      {"local f = g()", "f", "-", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Scanned s(c.source);
    EXPECT_EQ(alias_of(s, c.name), c.alias);
    EXPECT_EQ(copy_of(s, c.name), c.copy);
  }
}

TEST(AliasPass, ChainsStopAtTheirBound) {
  // Each alias names the one before: below the bound the path grows by a segment per link.
  auto chain = [](int links) {
    std::string source = "local _, NS = ...\nlocal A0 = NS.x\n";
    for (int i = 1; i < links; ++i) {
      source += "local A" + std::to_string(i) + " = A" + std::to_string(i - 1) + ".x\n";
    }
    return source;
  };
  Scanned s(chain(200));
  ASSERT_NE(s.at(s.state.local_path_aliases, "A61"), nullptr);
  EXPECT_EQ(s.at(s.state.local_path_aliases, "A61")->path.size(), 63u);
  EXPECT_EQ(s.at(s.state.local_path_aliases, "A62")->path.size(), 64u);
  EXPECT_EQ(s.at(s.state.local_path_aliases, "A63"), nullptr);
  EXPECT_EQ(s.at(s.state.local_path_aliases, "A199"), nullptr);
  // Two aliases that name each other resolve no further than what came first.
  Scanned mutual("local _, NS = ...\nlocal A = B.x\nlocal B = A.y");
  EXPECT_EQ(alias_of(mutual, "A"), "-");
  EXPECT_EQ(alias_of(mutual, "B"), "-");
}

TEST(AliasSteps, GlobalAliasOfAStatement) {
  struct Case {
    const char* source;
    bool local_names_hold_target;
    const char* expected;  // "local->global" or "-"
  };
  const Case cases[] = {
      {"local pairs = pairs", true, "pairs->pairs"},
      {"local p = pairs", true, "-"},
      {"local p = pairs", false, "p->pairs"},
      {"local G = _G.GetTime", false, "G->GetTime"},
      {"local t = _G.a.b", false, "-"},
      {"local x = _G[k]", false, "-"},
      {"local x = _G['k']", false, "x->k"},
      {"local y = f().z", false, "-"},
      {"local a, b = c, d", false, "-"},
      {"x = y", false, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Lua lua(c.source);
    NameSet locals;
    if (c.local_names_hold_target) locals = {"pairs", "_G"};
    auto statement = syntax::Statement::cast(lua.root().statements().front().node());
    auto alias = local_global_alias(*statement, locals);
    EXPECT_EQ(alias ? std::string(alias->local_name) + "->" + alias->global_name : "-", c.expected);
  }
}

TEST(AliasSteps, PathAliasAnchors) {
  Lua lua("local L = ns.L\nif c then L = ns.M end\nM = ns.M\nL = ns");
  const std::vector<syntax::Statement> top = lua.root().statements();
  const NameSet bare{"L"};
  const NameMap<std::string> none;
  auto first = local_path_alias(top[0], bare, none, none);
  ASSERT_TRUE(first);
  EXPECT_EQ(joined(first->path), "ns.L");
  EXPECT_FALSE(first->anchor);
  const syntax::SyntaxNode if_chain = lua.nth(syntax::SyntaxKind::IfChain);
  auto inside = local_path_alias(*syntax::Statement::cast(lua.nth(syntax::SyntaxKind::AssignStatement)), bare, none, none);
  ASSERT_TRUE(inside);
  EXPECT_EQ(*inside->anchor, if_chain);
  EXPECT_FALSE(local_path_alias(top[2], bare, none, none));  // M is no bare local
  EXPECT_FALSE(local_path_alias(top[3], bare, none, none));  // one segment
  const NameMap<std::string> classes{{"L", "Locale"}};
  EXPECT_FALSE(local_path_alias(top[0], bare, classes, none));
}

}  // namespace
}  // namespace orvane::engine::annotations
