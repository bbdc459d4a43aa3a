// Broken and hostile code inside function bodies through the whole scan: no stop, every record's
// ranges inside the text, every record stored and read back.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/annotations/blob_codec/external_global_codec.hpp"
#include "engine/annotations/global_scan.hpp"
#include "engine/annotations/lua_fixture.hpp"
#include "platform/guard.hpp"

namespace orvane::engine::annotations {
namespace {

// Scans one source under the guard, checks the records and returns them so that callers can count
// them. A failed scan is reported and gives an empty list.
std::vector<ExternalGlobal> nested_scan_cleanly(const std::string& source) {
  testing::Lua lua(source);
  auto result = platform::run_guarded("global scan", [&] {
    return scan_globals(lua.tree, 0, std::filesystem::path("x.lua"), false, false, {});
  });
  // A fatal assertion cannot be used in a function that returns a value, so the early return below
  // is what keeps a failed result from being read.
  EXPECT_TRUE(result.ok()) << result.failure().message;
  if (!result.ok()) return {};
  const auto size = static_cast<syntax::TextSize>(source.size());
  for (const ExternalGlobal& g : result->globals) {
    EXPECT_LE(g.decl_start, g.decl_end) << g.name;
    // Ends are exclusive, so a range may reach the text's size but not pass it.
    EXPECT_LE(g.decl_end, size) << g.name;
    EXPECT_LE(g.name_start, g.name_end) << g.name;
    EXPECT_LE(g.name_end, size) << g.name;
  }
  auto bytes = blob_codec::encode_global_list_bytes(result->globals);
  EXPECT_TRUE(bytes.ok());
  // Only the success of decoding is checked here, not that the decoded records equal the encoded
  // ones.
  if (bytes.ok()) { EXPECT_TRUE(blob_codec::decode_global_list_bytes(*bytes).ok()); }
  return result->globals;
}

TEST(NestedWalkRobustness, BrokenStatementsInBodies) {
  // The sources mix missing names after dots and colons, tables assigned to their own fields,
  // `self` used as its own key, and locals redeclared or reassigned after use. No particular
  // records are expected, only the checks of the helper.
  const char* sources[] = {
      "function f() function () end end",
      "function f() function a.() end function a:() self.x = 1 end end",
      "function f() a.b. = 1 self. = 1 _G. = 1 = 1 x, = 1 end",
      "function f() _G = 1 _G._G._G.x = 1 end",
      "local _, NS = ...\nfunction f() function NS.() end NS. = 1 function NS:x( end",
      "function W:m() self[self] = self self.self.self = self end",
      "function f() local c = Make() c.c = c function c.c.c() end c = c end",
      "T = {}\nfunction f() T.self = T T.T = T.T end",
      "local function f() local t = {} t.self = t t.t.t = t end",
      "function f() local x <const> = 1 x.y = 1 end",
      "---@class\nlocal obj = {}\nfunction f(...) function obj:m() end local obj function obj.x() end end",
      "function f() if then self.x = 1 elseif end for = do NS.x = 1 end end",
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    (void)nested_scan_cleanly(source);
  }
}

TEST(NestedWalkRobustness, RandomTokenSoup) {
  // Whole statements, openers and closers of bodies, and stray tokens.
  const std::vector<std::string> words = {
      "self.x = c", "c.y = p", "NS.a.b = p", "_G.G = {}", "T.self = T", "X, Y = 1", "t[k] = 1", "p.q = Make()",
      "function obj:m()", "function c.f()", "function NS.g()", "function W:n()", "local function h()",
      "local c = Make()", "local t = {}", "if p then", "do", "end", "end", "(function()", "end)",
      "function", "local", "self", "=", ".", ":", ",", "[", "]", "{", "}", "\"k\"", "...", "\n---@class C\n",
      "\n---@type T\n",
  };
  // A fixed seed gives the same sources on every run, and taking remainders of the raw output
  // avoids the library's distributions, whose results may differ between implementations.
  std::mt19937 rng(4242);
  // Declares the names the words refer to: a namespace variable, a class-typed local and a call
  // local. Without them, words such as `NS.a.b = p` or `function obj:m()` would not meet the rules
  // for those owners.
  const std::string prelude = "local _, NS = ...\n---@class Foo\nlocal obj = {}\nlocal c = Make()\n";
  std::size_t records = 0;
  for (int i = 0; i < 300; ++i) {
    std::string source = prelude + "function W:m(p)\n";
    // Between 0 and 59 words, so an empty method body can occur too.
    const int count = static_cast<int>(rng() % 60);
    for (int w = 0; w < count; ++w) source += words[rng() % words.size()] + " ";
    source += "\nend\n";
    // Prints the generated source with a failure, so a failing sample can be copied into the list
    // of fixed sources above.
    SCOPED_TRACE(source);
    records += nested_scan_cleanly(source).size();
  }
  EXPECT_GT(records, 300u);  // the soup reaches the rules, not only the parser's error paths
}

}  // namespace
}  // namespace orvane::engine::annotations
