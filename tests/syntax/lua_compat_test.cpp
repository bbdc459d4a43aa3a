// The parser flags exactly the texts that the reference Lua 5.1 compiler rejects.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_process.hpp"
#include "support/temp_dir.hpp"
#include "syntax/parser.hpp"

namespace orvane::syntax {
namespace {

// Parses every snippet and requires an empty error list exactly when Lua 5.1 accepts the text.
// Where a `lua5.1` program is found, the snippets are written to a temporary folder and one
// process compiles them all, printing a digit for each; otherwise the answers in the table stand
// alone. A snippet's index ties everything together: its table row, its file name and its position
// in the printed digits.
struct Snippet {
  const char* text;
  bool lua_accepts;
};

// Each answer is what `luac5.1 -p` says; when Lua 5.1 is installed the test asks it too
// (one lua5.1 process loads every snippet with loadfile, the loader luac uses).
const Snippet kSnippets[] = {
    {"x=0X1F", true},
    {"x=1.", true},
    {"x=1.e5", true},
    {"x=0x1p4", true},
    {"x=0xe+1", true},
    {"x=.5 + 5.e+3 + 1e+5 + 08", true},
    {"x=1\f\v", true},
    {"x='a\\\r\nb'", true},
    {"x='a\\\n\rb'", true},
    {"x='a\\\nb'", true},
    {"x=\"\\255\\q\"", true},
    {"x=[==[ a [[ b ]==]", true},
    {"x = a.\nb", true},
    {"x = f\n{1}", true},
    {"x = f\n\"s\"", true},
    {"#!/usr/bin/lua\nx=1", true},
    {"x = 1 return", true},
    {"x = ...", true},
    {"x = (\"a\"):rep(2)", true},
    {"a.b = 1", true},
    {"local function f() end f()", true},
    {"a.b.c:d \"x\" {1} [[y]]", true},
    {"local a, b = 1, 2; local c", true},
    {"for k, v in pairs(t) do print(k, v) end", true},
    {"for i = 1, 10, 2 do end", true},
    {"repeat local x = 1 until x", true},
    {"if a then elseif b then else end", true},
    {"function a.b.c:d(x, y, ...) return ... end", true},
    {"local t = { a = 1, [2] = 3, 4; 5, }", true},
    {"x = -2^-3 .. #t .. (not a == b and 1 or 2)", true},
    {"return;", true},
    {"do return end", true},
    {"x = function(...) local a = {...} end", true},
    {"while true do break end", true},
    {"repeat break until true", true},
    {"f()() f():g() a[b][c] = 1", true},
    {"x = 3 --[[c]] + 4 -- d\n+ 5", true},
    {"do x = 1; end", true},
    {"do ; end", false},
    {"x = 1 .. 2", true},
    {"x = [[l]] (\"s\").y {1}.t:m()", true},
    {"x = 1\n(f)()", true},
    {"x=0x1.5", false},
    {"x=0x1p", false},
    {"x=0x", false},
    {"x=1_000", false},
    {"x=1..2", false},
    {"x=3x", false},
    {"x=1e", false},
    {"x=\"\\300\"", false},
    {"x=[[ a [[ b ]]", false},
    {"--[[ a [[ b ]]", false},
    {"x = f\n(1)", false},
    {"x", false},
    {"goto continue", false},
    {";", false},
    {"x=1;;", false},
    {"local \xC3\xA9 = 1", false},
    {"\xC2\xA0x=1", false},
    {"return 1 x = 1", false},
    {"break", false},
    {"while 1 do break x=1 end", false},
    {"function f() return ... end", false},
    {"x = \"a\":rep(2)", false},
    {"f(end)", false},
    {"function f(end) end", false},
    {"function f(a,) end", false},
    {"x = {[1]=}", false},
    {"x = {a=}", false},
    {"x = {[]=1}", false},
    {"x=()", false},
    {"x=t[]", false},
    {"x =", false},
    {"local x =", false},
    {"for i=1 do end", false},
    {"for i=1,2,3,4 do end", false},
    {"for k in do end", false},
    {"x = a:b", false},
    {"f() = 1", false},
    {"(a) = 1", false},
    {"x=0x1.", false},
    {"::top::", false},
    {"x = 1 // 2", false},
    {"x = a != b", false},
    {"x = {a.b = 1}", false},
    {"local x <const> = 1", false},
    {"x = {1 2}", false},
    {"x = (1)(2) + ", false},
    {"x = {a=1,,}", false},
    {"if x then", false},
    {"end end", false},
    {"x = 'abc", false},
    {"--[==[ open", false},
    {"x = $", false},
};

// Gives the first executable found, or an empty string, which makes the test rely on the table
// alone.
std::string lua_path() {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/"}) {
    const std::string p = std::string(dir) + "lua5.1";
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  return {};
}

TEST(LuaCompat, FlagsExactlyWhatLuaRejects) {
  const std::size_t count = std::size(kSnippets);
  std::string verdicts;  // one '1' (accepted) or '0' per snippet, from Lua itself
  const std::string lua = lua_path();
  test::TempDir dir;
  if (!lua.empty()) {
    // Files are needed rather than strings passed to `loadstring`: `loadfile` skips a first line
    // starting with `#`, which one of the snippets has.
    for (std::size_t i = 0; i < count; ++i) dir.write("s" + std::to_string(i) + ".lua", kSnippets[i].text);
    // `loadfile` compiles a chunk without running it and returns nil on a syntax error, so each
    // file prints `1` or `0` with nothing in between. The loop's upper bound is inclusive, hence
    // `count - 1`. The folder's path goes into a single-quoted Lua string unescaped, so it must
    // hold no quote or backslash.
    const std::string script = "for i = 0, " + std::to_string(count - 1) + " do io.write(loadfile('" +
                               dir.path().string() + "/s' .. i .. '.lua') and '1' or '0') end";
    auto r = test::run_process({lua, "-e", script});
    ASSERT_EQ(r.status, 0) << r.err;
    verdicts = r.out;
    // The digits are indexed by snippet below, so a missing or extra character has to stop the
    // test here.
    ASSERT_EQ(verdicts.size(), count);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const Snippet& s = kSnippets[i];
    SCOPED_TRACE(s.text);
    bool accepts = s.lua_accepts;
    if (!verdicts.empty()) {
      // Lua's own verdict replaces the table's. A wrong row is reported by the next check, while
      // the parser is still judged by what Lua said.
      accepts = verdicts[i] == '1';
      EXPECT_EQ(accepts, s.lua_accepts) << "the table disagrees with Lua 5.1";
    }
    const SyntaxTree tree = parser::parse(s.text);
    // Joined only for the failure text: when the parser rejects a snippet that Lua accepts, this
    // shows its reasons.
    std::string messages;
    for (const SyntaxError& e : tree.errors()) messages += e.message + "; ";
    EXPECT_EQ(tree.errors().empty(), accepts) << messages;
  }
}

}  // namespace
}  // namespace orvane::syntax
