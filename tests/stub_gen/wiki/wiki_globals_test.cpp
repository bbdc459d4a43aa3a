// The WikiGlobals.lua text: documented stubs, fallbacks and the names each defines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stub_gen/wiki/wiki_globals.hpp"
#include "syntax/parser.hpp"

namespace orvane::stub_gen {
namespace {

// Feeds small hand-made page, redirect and title maps to render_wiki_globals and checks the Lua
// text that comes back. The first two tests compare the whole text, so order, blank lines and link
// lines all count. The last one parses the text and looks for single declarations, since there the
// point is that a bad page does not spoil its neighbours. The summary line with the two counts
// goes to stderr, so each test captures it and checks it beside the text.
const std::string GLOBALS_HEADER = "---@meta _\n-- Wiki-documented WoW API stubs (auto-generated from warcraft.wiki.gg)\n";
const std::string GLOBALS_LINK = "---[Documentation](https://warcraft.wiki.gg/wiki/";

// Returns the rendered text and hands the captured log back through `log`, which is overwritten on
// each call. GoogleTest allows one stderr capture at a time, so a caller must not have one open
// already.
std::string render_globals_logged(const std::vector<std::string>& names, const TextMap& pages, const TextMap& redirects,
                          const TextMap& titles, std::string& log) {
  ::testing::internal::CaptureStderr();
  std::string text = render_wiki_globals(names, pages, redirects, titles);
  log = ::testing::internal::GetCapturedStderr();
  return text;
}

TEST(WikiGlobals, EmptyListGivesTheHeaderAndZeroCounts) {
  std::string log;
  EXPECT_EQ(render_globals_logged({}, {}, {}, {}, log), GLOBALS_HEADER);
  // The two literals join into one string with three blanks after the bracket: one ends the log
  // prefix and two indent the message.
  EXPECT_NE(log.find("orvane_stub_gen::stub_gen::wiki] " "  Wiki stubs: 0 documented, 0 undocumented"),
            std::string::npos)
      << log;
}

TEST(WikiGlobals, DocumentedStubsAndFallbacks) {
  // Later and Nameless carry a luals block. Later's page also has a signature, and the block wins:
  // its output has no param line for x, which the signature would have given.
  const TextMap pages{
      {"GetFoo", "{{apisig|count = GetFoo(a)}}"},
      {"NoStub", "prose only"},
      {"Strsplit", "{{apisig|strsplit(s)}}"},
      {"Alias", "{{apisig|strsplit(t)}}"},
      {"Later", "{{apisig|Early(x)}}\n<!-- luals\nfunction Early(x) end\n-->"},
      {"Nameless", "<!-- luals\n---@class Nameless\n-->"},
  };
  // GetFoo has both a redirect and a title, and the title decides its link. Moved has just a
  // redirect, so its link is built from the target, as API_Target.
  const TextMap redirects{{"Moved", "Target"}, {"GetFoo", "GetFooTarget"}};
  const TextMap titles{{"GetFoo", "API_GetFoo"}, {"NoStub", "API_NoStub_(page)"}};
  // Eleven names give eight entries. Early and strsplit are already defined by other pages' stubs,
  // and the second GetFoo is a repeat.
  const std::vector<std::string> names{"Early", "GetFoo", "NoStub", "Moved", "Strsplit", "Alias",
                                       "strsplit", "Later", "Nameless", "GetFoo", "Plain"};
  std::string log;
  const std::string text = render_globals_logged(names, pages, redirects, titles, log);
  EXPECT_EQ(text, GLOBALS_HEADER +
                      // Early: defined by Later's stub, so no fallback although it comes first.
                      "\n" + GLOBALS_LINK + "API_GetFoo)\n---@param a any\n---@return number count\nfunction GetFoo(a) end\n" +
                      "\n" + GLOBALS_LINK + "API_NoStub_(page))\n---@return ...any\nfunction NoStub(...) end\n" +
                      "\n" + GLOBALS_LINK + "API_Target)\n---@return ...any\nfunction Moved(...) end\n" +
                      "\n" + GLOBALS_LINK + "API_Strsplit)\n---@param s any\nfunction strsplit(s) end\n" +
                      // Alias declares Alias (its signature name is not Alias lower-cased); "strsplit" is taken.
                      "\n" + GLOBALS_LINK + "API_Alias)\n---@param t any\nfunction Alias(t) end\n" +
                      "\n" + GLOBALS_LINK + "API_Later)\nfunction Early(x) end\n" +
                      "\n" + GLOBALS_LINK + "API_Nameless)\n---@class Nameless\n" +
                      "\n" + GLOBALS_LINK + "API_Plain)\n---@return ...any\nfunction Plain(...) end\n");
  // Documented are GetFoo, Strsplit, Alias, Later and Nameless; NoStub, Moved and Plain get
  // fallbacks. Skipped names count in neither number.
  EXPECT_NE(log.find("  Wiki stubs: 5 documented, 3 undocumented"), std::string::npos) << log;
}

// A page whose stub would break the file gives way to a fallback, and the pages
// after it keep their declarations.
TEST(WikiGlobals, BrokenPagesBesideGoodOnesLeaveEveryDeclaration) {
  // A opens a long comment that would swallow the rest of the file, C has a parameter list that is
  // not Lua, and the `--` in D would comment out its own closing bracket. B and E are good pages
  // placed between them.
  const TextMap pages{
      {"A", "<!-- luals\n--[[ open\nfunction A() end\n-->"},
      {"B", "{{apisig|B(x)}}"},
      {"C", "{{apisig|C(unit or name)}}"},
      {"D", "{{apisig|r = D(a --b)}}"},
      {"E", "<!-- luals\n---@param z number\nfunction E(z) end\n-->"},
      {"F", "{{apisig|F()}}"},
  };
  // The line break would end the link comment and leave the rest of the title as Lua code.
  const TextMap titles{{"F", "API_F\nlocal x = ("}};
  std::string log;
  const std::string text = render_globals_logged({"A", "B", "C", "D", "E", "F"}, pages, {}, titles, log);
  EXPECT_TRUE(syntax::parser::parse(text).errors().empty()) << text;
  // A `(...)` list marks a fallback. F's signature has no parameters, so `F(...)` shows that its
  // bad title costs it the documented stub too.
  for (const char* declaration : {"function A(...) end", "function B(x) end", "function C(...) end",
                                  "function D(...) end", "function E(z) end", "function F(...) end"}) {
    EXPECT_NE(text.find(std::string("\n") + declaration + "\n"), std::string::npos) << declaration;
  }
  EXPECT_NE(text.find(GLOBALS_LINK + "API_F)\n"), std::string::npos) << "a title with a line break is not linked";
  EXPECT_NE(log.find("  Wiki stubs: 2 documented, 4 undocumented"), std::string::npos) << log;
}

}  // namespace
}  // namespace orvane::stub_gen
