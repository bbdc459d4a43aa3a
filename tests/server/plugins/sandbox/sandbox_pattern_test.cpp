// The pattern functions as plug-ins call them: argument rules, gmatch through its prelude,
// nested gsub replacements and the gsub result in the memory count.
#include <gtest/gtest.h>

#include <string>

#include "server/plugins/sandbox/sandbox_fixture.hpp"

namespace orvane::server::plugins {
namespace {

using testing::env_global;
using testing::new_sandbox;
using testing::run_body;

// Evaluates `expression` in a run; the values joined by "," as tostring writes them, or the
// caught error's first line.
std::string evaluate(Sandbox& sandbox, const std::string& expression) {
  // The expression is evaluated inside pcall and its results go through pack, which counts them
  // with select('#'), so nil results keep their place: a failed find gives n = 1 and the text
  // "nil". When the call fails, n holds the error instead of a count. For string.match('abc',
  // '()b()') n is 2 and the joined text is "2,3".
  const std::string body = R"(
    local function pack(...) return select('#', ...), {...} end
    local ok, n, values = pcall(function() return pack()" + expression + R"() end)
    if not ok then seen = 'error: ' .. (string.match(n, '^[^\n]*')) return end
    local parts = {}
    for i = 1, n do parts[i] = tostring(values[i]) end
    seen = table.concat(parts, ','))";
  // An outcome other than ok, such as a limit that overrides the pcall, gets its own lead so that
  // it cannot pass for a result.
  const std::string outcome = run_body(sandbox, body);
  if (outcome != "ok") return "outcome: " + outcome;
  return env_global(sandbox, "seen");
}

// Argument errors come without the "runtime error: " lead, while errors met during matching or
// replacing have it. Some rows depend on conversion: the start '3' is read as a number, so the
// search skips the first b and finds the one at 5, and a count of 2^32 + 1 acts as 1. In the row
// giving "xbc,3", false for b and the absent c keep the original text but still count as matches.
TEST(SandboxPatterns, ArgumentsAreReadAsTheLibraryReadsThem) {
  struct Case {
    const char* expression;
    const char* result;
  } cases[] = {
      {"string.find('hello', 'l+')", "3,4"},
      {"string.find(12345, 34)", "3,4"},
      {"string.find('a.b', '.', 2, true)", "2,2"},
      {"string.find('abcabc', 'b', '3')", "5,5"},
      {"string.find('abc', 'b', -1)", "nil"},
      {"string.match('key=val', '(%w+)=(%w+)')", "key,val"},
      {"string.match('abc', '()b()')", "2,3"},
      {"string.find({}, 'a')", "error: bad argument #1 to 'find' (string expected, got table)"},
      {"string.match('a')", "error: bad argument #2 to 'match' (string expected, got no value)"},
      {"string.find('a', 'a', {})", "error: bad argument #3 to 'find' (number expected, got table)"},
      {"string.gsub('hello', 'l', 'L')", "heLLo,2"},
      {"string.gsub('hello', 'l', 'L', '1')", "heLlo,1"},
      {"string.gsub('hello', 'l', 'L', 2^32 + 1)", "heLlo,1"},
      {"string.gsub('abc', '%w', {a = 1, b = true})", "error: runtime error: invalid replacement value (a boolean)"},
      {"string.gsub('abc', '%w', {a = 'x', b = false})", "xbc,3"},
      {"string.gsub('abc', '%w', function(c) if c == 'b' then return 7 end end)", "a7c,3"},
      {"string.gsub('abc', 'b', true)", "error: bad argument #3 to 'gsub' (string/function/table expected)"},
      {"string.gsub('abc', '[a', 'x')", "error: runtime error: malformed pattern (missing ']')"},
      {"string.find(('a'):rep(300), ('a?'):rep(200) .. ('a'):rep(200))", "error: runtime error: pattern too complex"},
      {"select('#', string.gsub('', 'x', 'y'))", "2"},
  };
  auto sandbox = new_sandbox();
  ASSERT_NE(sandbox, nullptr);
  for (const Case& c : cases) EXPECT_EQ(evaluate(*sandbox, c.expression), c.result) << c.expression;
}

TEST(SandboxPatterns, GmatchChecksAtTheCallAndIteratesThroughTheSteps) {
  auto sandbox = new_sandbox();
  ASSERT_NE(sandbox, nullptr);
  EXPECT_EQ(run_body(*sandbox, R"(
    local parts = {}
    for k, v in string.gmatch('a=1, b=2, c=3', '(%w+)=(%w+)') do parts[#parts + 1] = k .. v end
    for w in ('x y'):gmatch('%a*') do parts[#parts + 1] = '[' .. w .. ']' end
    for n in string.gmatch(123, '%d') do parts[#parts + 1] = n end
    seen = table.concat(parts, ' '))"),
            "ok");
  // '%a*' also matches the empty string: on 'x y' it gives x, an empty match before the blank, y,
  // and an empty match at the end. The number 123 is iterated as the text "123".
  EXPECT_EQ(env_global(*sandbox, "seen"), "a1 b2 c3 [x] [] [y] [] 1 2 3");
  // evaluate only calls gmatch and never steps the iterator, so the error must come from the call
  // itself.
  EXPECT_EQ(evaluate(*sandbox, "string.gmatch({}, 'a')"),
            "error: bad argument #1 to 'gmatch' (string expected, got table)");
  EXPECT_EQ(evaluate(*sandbox, "string.gmatch('a')"),
            "error: bad argument #2 to 'gmatch' (string expected, got no value)");
  // Heavy backtracking is counted by the engine's own charges.
  EXPECT_EQ(run_body(*sandbox, "for i = 1, 1000 do string.find(('a'):rep(5000), '.-.-.-b') end"),
            "plugin exceeded the instruction limit (1000000)");
}

// Contrasts a result that ends the run with one that fails as a memory error the plug-in can
// catch, then checks that neither leaves the sandbox over its limit or unusable.
TEST(SandboxPatterns, GsubResultsCountAgainstTheMemoryLimit) {
  auto sandbox = new_sandbox();
  ASSERT_NE(sandbox, nullptr);
  // Nine copies of 4 MiB pass the 32 MiB cap.
  EXPECT_EQ(run_body(*sandbox, "local big = ('y'):rep(2^22) local r = ('a'):rep(9):gsub('a', function() return big end)"),
            "plugin exceeded the memory limit (32 MiB)");
  // Below gsub's own cap, a 24 MiB result does not fit beside the 12 MiB the plug-in holds.
  EXPECT_EQ(run_body(*sandbox, R"(
    local held = ('h'):rep(8 * 2^20)
    local big = ('y'):rep(2^22)
    local ok, e = pcall(string.gsub, 'aaaaaa', 'a', function() return big end)
    seen = tostring(ok) .. ' ' .. string.match(e, '^[^\n]*'))"),
            "ok");
  // The 8 MiB and 4 MiB strings plus a 24 MiB result make 36 MiB, over the 32 MiB limit. The pcall
  // catches this error and the run still ends ok, unlike the first case, whose outcome is the
  // limit itself.
  EXPECT_EQ(env_global(*sandbox, "seen"), "false memory error: not enough memory");
  EXPECT_LE(sandbox->lua->host().in_use, kSandboxMemoryLimit);
  // Twenty nested replacement functions each building a large result stay inside the limit.
  EXPECT_EQ(run_body(*sandbox, R"(
    local function nest(depth)
      if depth == 0 then return 'x' end
      return (string.gsub(('a'):rep(2^20), 'a', function() return nest(depth - 1) end, 1) .. ('b'):rep(2^20))
    end
    nest(20))"),
            "plugin exceeded the memory limit (32 MiB)");
  // Shows that what the abandoned nested calls held does not keep later runs from working.
  EXPECT_EQ(run_body(*sandbox, "seen = 'usable'"), "ok");
}

}  // namespace
}  // namespace orvane::server::plugins
