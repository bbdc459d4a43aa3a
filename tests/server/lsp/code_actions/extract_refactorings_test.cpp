// "Extract to local variable" and "Extract to function" over a selection.
#include <gtest/gtest.h>

#include "action_fixture.hpp"

namespace orvane::server::lsp::code_actions::testing {
namespace {

// The text after the refactoring on the selection of `selected` (its `nth` occurrence), or
// "" when it is not offered.
std::string extract(const std::string& text, std::string_view selected, std::string_view title, int nth = 0) {
  // The text is analysed afresh for each call, and the selection is sent as the range without any
  // diagnostics.
  const auto f = analyse_for_actions(text);
  const Json actions = f.actions(Json::array(), f.range_of(selected, nth));
  for (const Json& a : actions) {
    if (a["title"] != title) continue;
    // These checks run for an action with the wanted title; a row that expects none skips them.
    EXPECT_EQ(a["kind"], "refactor.extract");
    EXPECT_FALSE(a.contains("diagnostics"));
    return apply_action(text, a);
  }
  return "";
}

// The new local goes above the statement that holds the selection, with that statement's
// indentation, and just the selected occurrence is replaced. For `g(x)` inside the table this
// means above `local t = {`, since a statement cannot stand between the fields of a constructor.
TEST(ExtractRefactorings, ToLocalVariable) {
  struct Case {
    const char* name;
    std::string text;
    std::string selected;
    std::string expected;  // "" when not offered
  };
  const std::string call = "local function f(a, b)\n    print(a + b, 1)\nend\nf(1, 2)\n";
  const Case cases[] = {
      {"sum inside a call", call, "a + b", "local function f(a, b)\n    local newVar = a + b\n    print(newVar, 1)\nend\nf(1, 2)\n"},
      {"right-hand side of an assignment", "local x = 1\nx = x * 2\nprint(x)\n", "x * 2",
       "local x = 1\nlocal newVar = x * 2\nx = newVar\nprint(x)\n"},
      {"inside a table constructor, above its statement", "local x = 1\nlocal t = {\n  g(x),\n}\nprint(t)\n", "x", 
       "local x = 1\nlocal newVar = x\nlocal t = {\n  g(newVar),\n}\nprint(t)\n"},
      {"a whole statement", "local x = 1\nx = x * 2\nprint(x)\n", "x = x * 2", ""},
      // Part of `a + b * c` is no expression of the code: extracting it would change the sum.
      {"part of an expression", "local a, b, c = 1, 2, 3\nprint(a + b * c)\n", "a + b", ""},
      {"white space only", "local a = 1\nprint(a,   a)\n", "   ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first `x` of that text is the declared name in `local x = 1`; the second is the argument
    // of `g`, which is the expression to extract.
    const int nth = c.selected == "x" ? 1 : 0;
    const std::string got = extract(c.text, c.selected, "Extract to local variable", nth);
    EXPECT_EQ(got, c.expected);
    if (!got.empty()) EXPECT_TRUE(parses_cleanly(got)) << got;
  }
}

// Locals that the selection reads from outside become parameters, and locals it declares that are
// used later are returned. In the first row `x` goes in and `y` comes out, giving `local y =
// newFunction(x)`; in the second `z` has no later use, so the call stands alone. The new function
// is placed above the enclosing top-level function, or at the top of the file for top-level code.
TEST(ExtractRefactorings, ToFunction) {
  struct Case {
    const char* name;
    std::string text;
    std::string selected;
    std::string expected;  // "" when not offered
  };
  // A `return` or `break` may move when the function or loop it belongs to moves with it,
  // otherwise it would leave the wrong one. Reads inside a nested function count as well: `g` uses
  // `n`, so `n` becomes a parameter. The new function takes the indentation of the selected
  // statements and its body four more spaces, hence six in the rows indented by two.
  const Case cases[] = {
      {"parameter in, used local out",
       "local function outer(x)\n    local y = x * 2\n    print(y)\nend\nouter(1)\n", "local y = x * 2",
       "    local function newFunction(x)\n        local y = x * 2\n        return y\n    end\n\n"
       "local function outer(x)\n    local y = newFunction(x)\n    print(y)\nend\nouter(1)\n"},
      {"a local not used later is not returned",
       "local function m(v)\n  local z = v\n  print(z)\nend\nm(1)\n", "local z = v\n  print(z)",
       "  local function newFunction(v)\n      local z = v\n      print(z)\n  end\n\n"
       "local function m(v)\n  newFunction(v)\nend\nm(1)\n"},
      // `self` is never passed in: inside the new function it would be an undefined global.
      {"the method's self", "local Obj = {}\nfunction Obj:m()\n  local z = self\n  print(z)\nend\n",
       "local z = self\n  print(z)", ""},
      {"top level goes to the top of the file", "print(1)\nprint(2)\n", "print(2)",
       "local function newFunction()\n    print(2)\nend\n\nprint(1)\nnewFunction()\n"},
      {"only whole statements of a partial selection", "local a = 1\nlocal b = a + 1\nprint(b)\n", "= 1\nlocal b = a + 1\npri",
       "local function newFunction(a)\n    local b = a + 1\n    return b\nend\n\nlocal a = 1\nlocal b = newFunction(a)\nprint(b)\n"},
      {"a return cannot move", "local function f(x)\n  print(x)\n  return x\nend\nf(1)\n", "print(x)\n  return x", ""},
      {"a return inside a moved function", "local n = 1\nlocal function g() return n end\nprint(g())\n",
       "local function g() return n end\nprint(g())",
       "local function newFunction(n)\n    local function g() return n end\n    print(g())\nend\n\nlocal n = 1\nnewFunction(n)\n"},
      {"a break outside its loop", "for i = 1, 3 do\n  if i > 1 then break end\n  print(i)\nend\n",
       "if i > 1 then break end", ""},
      {"a break of a moved loop", "for i = 1, 3 do\n  print(i)\nend\nwhile true do break end\n", "while true do break end",
       "local function newFunction()\n    while true do break end\nend\n\nfor i = 1, 3 do\n  print(i)\nend\nnewFunction()\n"},
      {"a vararg outside a moved function", "local function f(...)\n  print(...)\nend\nf(1)\n", "print(...)", ""},
      // A file global is updated where it lives: passed in, the new function would shadow it.
      {"a file global is no parameter", "total = 0\nlocal n = 2\ntotal = total + n\nprint(total)\n",
       "total = total + n",
       "local function newFunction(n)\n    total = total + n\nend\n\ntotal = 0\nlocal n = 2\nnewFunction(n)\nprint(total)\n"},
      {"whole lines from their first column", "local function g(v)\n  local w = v + 1\n  print(w)\nend\ng(1)\n",
       "  local w = v + 1\n  print(w)\n",
       "  local function newFunction(v)\n      local w = v + 1\n      print(w)\n  end\n\n"
       "local function g(v)\n  newFunction(v)\nend\ng(1)\n"},
      {"code before the statements on their line", "local a = 1; local b = a\nprint(b)\n", "local b = a", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string got = extract(c.text, c.selected, "Extract to function");
    EXPECT_EQ(got, c.expected);
    // The exact comparison fixes the wanted text; parsing it as well guards against an expected
    // text that is itself not valid Lua.
    if (!got.empty()) EXPECT_TRUE(parses_cleanly(got)) << got;
  }
}

// The second range is the selection turned round, with its start behind its end, and is treated
// like an empty one.
TEST(ExtractRefactorings, EmptySelectionsAndNoAnalysisOfferNeither) {
  const auto f = analyse_for_actions("local a = 1\nprint(a + a)\n");
  const Range sum = f.range_of("a + a");
  for (const Range& r : {Range{sum.start, sum.start}, Range{sum.end, sum.start}}) {
    // The check is on the kind, so it covers both extractions at once and still allows other
    // actions at that place.
    for (const Json& a : f.actions(Json::array(), r)) EXPECT_NE(a["kind"], "refactor.extract") << a.dump();
  }
  // Here the selection is a proper one, and the answer is empty because the analysis is withheld.
  EXPECT_EQ(f.actions(Json::array(), sum, nullptr, /*with_analysis=*/false), Json::array());
}

}  // namespace
}  // namespace orvane::server::lsp::code_actions::testing
