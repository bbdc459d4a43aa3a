// Names in scope and keywords: head keywords, shadowing, the name being declared, kinds,
// prefix case and keyword matching.
#include "engine/analysis/queries/completion/scope_names.hpp"

#include <gtest/gtest.h>

#include "engine/analysis/queries/completion/completion_cases.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using namespace completion_testing;

// Checks the completion of bare words: keywords that close a statement head, names visible at the
// cursor, and fields of a table constructor. Each test is a table of marked texts run by
// expect_completion_cases, and lists are compared whole and in order. Once a `while`, `if` or
// generic `for` head is complete enough, its closing keyword is the sole candidate, and a typed
// letter filters it without bringing names back: "while x d" gives `do`, "while x f" gives no
// list. Before that point names are offered as usual.
TEST(ScopeCompletion, HeadKeywords) {
  const CompletionCase cases[] = {
      {"right after a keyword", "local<|>", kNoList},
      {"while head: only do", "local x = 1\nwhile x <|>", ItemLines{{"do 14 0do {s o20 r20}"}}},
      {"while head, d typed", "local x = 1\nwhile x d<|>", ItemLines{{"do 14 0do {s o21 r20}"}}},
      {"while head, f typed: nothing at all", "local x = 1\nwhile x f<|>", kNoList},
      {"if head: only then", "local x = 1\nif x <|>", ItemLines{{"then 14 0then {s o17 r17}"}}},
      {"after then: names", "local x = 1\nif x then <|>", ItemLines{{"x 6 0x {s o22 r22}", "_G 9 3_G {s o22 r22}"}}},
      {"if just begun: names", "local x = 1\nif <|>", ItemLines{{"x 6 0x {s o15 r15}", "_G 9 3_G {s o15 r15}"}}},
      {"generic for with in: do", "local t = {}\nfor k, v in next, t <|>", ItemLines{{"do 14 0do {s o33 r33}"}}},
      {"generic for without in: names", "local t = {}\nfor k, v <|>", ItemLines{{"t 6 0t {s o22 r22}", "_G 9 3_G {s o22 r22}"}}},
  };
  expect_completion_cases(cases, testing::empty_store());
}

// The digit opening the sort text is a group: 0 for the file's names and for keywords, 1 for the
// file's names beginning with an underscore, 3 for `_G`. Inside a group the order is bytewise, so
// "ABX" comes before "Abc" and "fun_x" before "function".
TEST(ScopeCompletion, NamesAndKeywords) {
  // Locals count from their declaration on, while a global function counts in the whole file: in
  // the two rows for names further down, the local `always` is missing and the global one is
  // offered. A shadowing local hides the outer name only once declared, but a name under
  // declaration hides it already within its own initializer.
  const CompletionCase cases[] = {
      {"inner local hides outer (a Variable, not the outer Function)", "local function abc() end\ndo\n  local abc = 1\n  ab<|>\nend",
       ItemLines{{"abc 6 0abc {s o48 r46}"}}},
      {"a blank line at the end of a function body sees its locals", "local function f()\n  local inner = 1\n  <|>\nend",
       ItemLines{{"f 3 0f {s o39 r39}", "inner 6 0inner {s o39 r39}", "_G 9 3_G {s o39 r39}"}}},
      {"the name being declared is not offered, nor an outer one of that name",
       "local abc = 1\ndo\n  local abc = ab<|>\nend", kNoList},
      {"underscore names sort in group 1", "local _z, a = 1, 2\n<|>", ItemLines{{"a 6 0a {s o19 r19}", "_z 6 1_z {s o19 r19}", "_G 9 3_G {s o19 r19}"}}},
      {"local plain table is a Variable, local function a Function",
       "local t = {}\nlocal function f() end\n<|>", ItemLines{{"f 3 0f {s o36 r36}", "t 6 0t {s o36 r36}", "_G 9 3_G {s o36 r36}"}}},
      {"no keywords with an empty prefix", "local abc = 1\n<|>", ItemLines{{"abc 6 0abc {s o14 r14}", "_G 9 3_G {s o14 r14}"}}},
      {"keywords by prefix beside names", "local fun_x = 1\nfu<|>",
       ItemLines{{"fun_x 6 0fun_x {s o18 r16}", "function 14 0function {s o18 r16}"}}},
      {"a local declared further down is not offered yet", "local alpha = 1\nprint(al<|>)\nlocal always = 2",
       ItemLines{{"alpha 6 0alpha {s o24 r22}"}}},
      {"a global function defined further down is offered", "local function f() return al<|> end\nfunction always() end",
       ItemLines{{"always 3 0always {s o28 r26}"}}},
      {"a later local leaves the outer name of its name on offer", "local abc = 1\ndo\n  x = ab<|>\n  local abc = 2\nend",
       ItemLines{{"abc 6 0abc {s o25 r23}"}}},
      {"prefix case is ignored; names differing in case are both kept", "local Abc, abd, ABX = 1, 2, 3\nAB<|>",
       ItemLines{{"ABX 6 0ABX {s o32 r30}", "Abc 6 0Abc {s o32 r30}", "abd 6 0abd {s o32 r30}"}}},
  };
  expect_completion_cases(cases, testing::empty_store());
}

TEST(ScopeCompletion, TableConstructorFieldsFirst) {
  // Base and Other are annotations without a Lua local, so as names only `Opts` and the two
  // functions can appear. `_c` and the inherited field are there to check grouping and parents.
  // The text is 317 bytes long, the base for the offsets in the rows that fall back to names.
  const char* classes =
      "---@class Base\n---@field inherited number\n"
      "---@class Opts : Base\n---@field a number\n---@field b string\n---@field _c boolean\nlocal Opts = {}\n"
      "function Opts:method() end\n"
      "---@class Other\n---@field b number\n---@field other string\n"
      "---@param o Opts\nlocal function use(o) end\n"
      "---@param o Opts|Other\nlocal function both(o) end\n";
  // `a` is already written in the constructor, so it must be missing from the offered fields.
  const std::string missing = std::string(classes) + "use({ a = 1, <|> })";
  const std::string prefixed = std::string(classes) + "use({ a = 1, B<|> })";
  const std::string no_match = std::string(classes) + "local bz = 1\nuse({ a = 1, bz<|> })";
  // The cursor is in the arguments of `tostring`, yet the fields of the enclosing constructor are
  // still what is offered, again without `a`, whose value is being written.
  const std::string nested = std::string(classes) + "use({ a = tostring(<|>) })";
  const std::string no_class = std::string(classes) + "local plain = { <|> }";
  // Field lines end after the sort text because these items carry no data object; names in scope
  // do carry one, which makes the two sources easy to tell apart. When fields match, names are not
  // added; when none match, as with "bz", scope completion takes over.
  const CompletionCase cases[] = {
      {"missing fields, inherited too, the method left out", missing.c_str(),
       ItemLines{{"b 5 0b", "inherited 5 0inherited", "_c 5 1_c"}}},
      {"prefix filters", prefixed.c_str(), ItemLines{{"b 5 0b"}}},
      {"no field matches: names in scope instead", no_match.c_str(), ItemLines{{"bz 6 0bz {s o345 r343}"}}},
      {"inside a call inside the constructor", nested.c_str(),
       ItemLines{{"b 5 0b", "inherited 5 0inherited", "_c 5 1_c"}}},
      {"a constructor without an expected class: names, the one being declared left out", no_class.c_str(),
       ItemLines{{"Opts 7 0Opts {s o333 r333}", "both 3 0both {s o333 r333}", "use 3 0use {s o333 r333}",
              "_G 9 3_G {s o333 r333}"}}},
  };
  expect_completion_cases(cases, testing::empty_store());
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
