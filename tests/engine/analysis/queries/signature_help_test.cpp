// Signature help through the analysis of marked snippets: labels, parameters and their
// docs, the active signature and parameter, method and dot calls, and the dead ends.
#include "engine/analysis/queries/signature_help.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/queries/support/query_snippet.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using testing::analyze_snippet;

// One line per signature: "label | param, param | docs | documentation", then the
// active signature and parameter; "none" for no answer.
std::string signature_lines(const std::optional<CallSignatures>& help) {
  // An absent answer gets a word of its own, so it can't be confused with an answer that holds an
  // empty signature list, which would print only the "active" line.
  if (!help) return "none";
  std::ostringstream out;
  for (const CallSignature& s : help->signatures) {
    out << s.label << " |";
    for (const std::string& p : s.parameters) out << " [" << p << "]";
    out << " |";
    // Docs are printed by position beside the parameters, with "-" holding the place of a
    // parameter without one. In "| the first -" the first parameter has a doc and the second has
    // none.
    for (const std::optional<std::string>& d : s.parameter_docs) out << " " << (d ? *d : "-");
    if (s.documentation) out << " | " << *s.documentation;
    out << "\n";
  }
  // The active parameter is printed as it comes, with no check against the parameter count, so an
  // index past the last parameter shows up in the expected text.
  out << "active " << (help->active_signature ? std::to_string(*help->active_signature) : "-") << " param "
      << help->active_parameter;
  return out.str();
}

// Holds bare pointers, so text built at run time needs an owner that outlives the case list; the
// tests keep such strings in locals declared before their cases.
struct SignatureCase {
  const char* what;
  const char* lua;
  const char* expected;
};

// Analyses each snippet afresh against the given store and asks at its first marker. Mismatches
// are reported with the case's label and don't stop the loop, so one run shows each failing case.
void expect_signature_cases(const std::vector<SignatureCase>& cases, StoreRef store) {
  for (const SignatureCase& c : cases) {
    const testing::QuerySnippet s = analyze_snippet(c.lua, store);
    EXPECT_EQ(signature_lines(signature_help_at(s.file, *s.tree, s.offset)), c.expected) << c.what;
  }
}

// The declaration shared by the cases below. Its two description lines come back joined by two
// spaces and a newline, and b? has a type but no description, hence the "-" after "the first".
const char* const kTwoParams =
    "---Adds two things.\n---Second line.\n---@param a number the first\n---@param b? string\n"
    "local function add(a, b) end\n";

TEST(SignatureHelp, CallsOfAFunction) {
  const std::string two = kTwoParams;
  // Owns the snippets whose c_str() pointers the cases store, so it has to stay alive and
  // unchanged until the cases have run.
  const std::vector<std::string> texts = {
      two + "add(<|>)",
      two + "add(1, <|>)",
      two + "add(1, 'x'<|>)",
      two + "ad<|>d(1)",
      two + "local function id(x) return x end\nadd(id(<|>))",
  };
  // The parameter index follows the commas left of the cursor: in add(1, 'x'<|>) one comma gives
  // 1, although the cursor already stands behind the argument. On the callee's name the cursor is
  // outside the parentheses, so there is no answer. In add(id(<|>)) the innermost call answers,
  // with id's single parameter and "?" for its undeclared return.
  const std::vector<SignatureCase> cases = {
      {"right after the parenthesis", texts[0].c_str(),
       "fun(a: number, b?: string) | [a: number] [b?: string] | the first - | Adds two things.  \nSecond line.\n"
       "active 0 param 0"},
      {"after the comma", texts[1].c_str(),
       "fun(a: number, b?: string) | [a: number] [b?: string] | the first - | Adds two things.  \nSecond line.\n"
       "active 0 param 1"},
      {"before the comma's successor ends", texts[2].c_str(),
       "fun(a: number, b?: string) | [a: number] [b?: string] | the first - | Adds two things.  \nSecond line.\n"
       "active 0 param 1"},
      {"on the callee's name", texts[3].c_str(), "none"},
      {"the inner of two calls", texts[4].c_str(), "fun(x): ? | [x] | -\nactive 0 param 0"},
  };
  expect_signature_cases(cases, testing::empty_store());
}

TEST(SignatureHelp, ArgumentSeparators) {
  // The last case has four commas before the cursor, but one belongs to the table and one to g(3,
  // 4). The two left give index 2, one past the last of f's two parameters, and it is not clamped.
  const std::vector<SignatureCase> cases = {
      {"after the second comma of three", "local function f(a, b, c) end\nf(1, 2, <|>3)",
       "fun(a, b, c) | [a] [b] [c] | - - -\nactive 0 param 2"},
      // Commas of a nested call or table are not the outer list's.
      {"nested separators", "local function f(a, b) end\nf({1, 2}, g(3, 4), <|>)",
       "fun(a, b) | [a] [b] | - -\nactive 0 param 2"},
  };
  expect_signature_cases(cases, testing::empty_store());
}

TEST(SignatureHelp, MethodsAndFields) {
  // The method is declared with a dot and a written self, so one declaration serves both call
  // forms. Only n is annotated, which is why self prints without a type.
  const char* const obj = "---@class Obj\nlocal Obj = {}\n---@param n number\nfunction Obj.m(self, n) end\n";
  const std::string colon = std::string(obj) + "Obj:m(<|>)";
  const std::string dot = std::string(obj) + "Obj.m(<|>)";
  // Finding go takes two field steps, through t and then inner, and its annotation has to survive
  // both.
  const std::string nested = "local t = { inner = {} }\n---@param s string\nfunction t.inner.go(s) end\nt.inner.go(<|>)";
  const std::vector<SignatureCase> cases = {
      {"called with a colon, self is left out", colon.c_str(), "fun(n: number) | [n: number] | -\nactive 0 param 0"},
      {"called with a dot, self is shown", dot.c_str(),
       "fun(self, n: number) | [self] [n: number] | - -\nactive 0 param 0"},
      {"a field of a field", nested.c_str(), "fun(s: string) | [s: string] | -\nactive 0 param 0"},
      {"a missing field", "local t = {}\nt.nope(<|>)", "none"},
  };
  expect_signature_cases(cases, testing::empty_store());
}

TEST(SignatureHelp, ReturnsAndVarargs) {
  // A function without parameters prints nothing between its two bars, as in "fun(): number,
  // string | |". The last case has no function value at all: the signature comes from the declared
  // type of cb, which carries no parameter docs.
  const std::vector<SignatureCase> cases = {
      {"vararg without annotation", "local function v(a, ...) end\nv(<|>)",
       "fun(a, ...) | [a] [...] | - -\nactive 0 param 0"},
      {"vararg with an annotation", "---@param ... string the rest\nlocal function v(...) end\nv(<|>)",
       "fun(...: string) | [...: string] | the rest\nactive 0 param 0"},
      {"declared returns", "---@return number\n---@return string\nlocal function r() return 1, 'a' end\nr(<|>)",
       "fun(): number, string | |\nactive 0 param 0"},
      {"a self-returning method",
       "---@class B\nlocal B = {}\n---@return self\nfunction B:chain() return self end\nB:chain(<|>)",
       "fun(): self | |\nactive 0 param 0"},
      {"a function type", "---@type fun(a: number, b?: string): boolean\nlocal cb\ncb(<|>)",
       "fun(a: number, b?: string): boolean | [a: number] [b?: string] | - -\nactive 0 param 0"},
  };
  expect_signature_cases(cases, testing::empty_store());
}

// The active signature is the one nearest the argument count; ties go to the earlier one.
TEST(SignatureHelp, ActiveSignatureByDistance) {
  // The function's own signature is listed first and the overload second, so index 0 is fun(a) and
  // index 1 the three-parameter form. With no argument they are one and three short, so 0 wins;
  // five arguments are four and two too many, so 1 wins.
  const char* const one_or_three = "---@overload fun(a: number, b: number, c: number)\nlocal function f(a) end\n";
  const char* const vararg_or_three = "---@overload fun(a: number, b: number, c: number)\nlocal function f(a, ...) end\n";
  const char* const vararg_or_two = "---@overload fun(a: number, b: number)\nlocal function f(a, ...) end\n";
  const std::string sig_one = "fun(a) | [a] | -\n";
  const std::string sig_three = "fun(a: number, b: number, c: number) | [a: number] [b: number] [c: number] | - - -\n";
  // Owns its strings, as both the snippets and the expected texts are concatenated here, unlike
  // the pointers of SignatureCase.
  struct Active {
    std::string lua;
    std::string expected;
  };
  const std::vector<Active> cases = {
      {std::string(one_or_three) + "f(<|>)", sig_one + sig_three + "active 0 param 0"},
      {std::string(one_or_three) + "f(1<|>)", sig_one + sig_three + "active 0 param 0"},
      {std::string(one_or_three) + "f(1, 2, 3<|>)", sig_one + sig_three + "active 1 param 2"},
      {std::string(one_or_three) + "f(1, 2, 3, 4, 5<|>)", sig_one + sig_three + "active 1 param 4"},
      // Two labels with a vararg: 1 for two or more arguments, against 1002 for five.
      {std::string(vararg_or_three) + "f(1, 2, 3, 4, 5<|>)",
       "fun(a, ...) | [a] [...] | - -\n" + sig_three + "active 0 param 4"},
      // An exact count beats the vararg's 1.
      {std::string(vararg_or_two) + "f(1, 2<|>)",
       "fun(a, ...) | [a] [...] | - -\nfun(a: number, b: number) | [a: number] [b: number] | - -\nactive 1 param 1"},
  };
  for (const Active& c : cases) {
    const testing::QuerySnippet s = analyze_snippet(c.lua);
    EXPECT_EQ(signature_lines(signature_help_at(s.file, *s.tree, s.offset)), c.expected) << c.lua;
  }
}

TEST(SignatureHelp, NoAnswer) {
  // The last case does get an answer: the syntax errors after the cursor must not lose the call
  // being typed, and the comma before it still selects index 1. In f()(<|>) the callee is itself a
  // call, not a name or a field.
  const std::vector<SignatureCase> cases = {
      {"an unknown callee", "nope(<|>)", "none"},
      {"not in a call", "local x = 1<|>\n", "none"},
      {"a callee that is no function", "local t = 1\nt(<|>)", "none"},
      {"a call through an expression", "local function f() return f end\nf()(<|>)", "none"},
      {"an empty file", "<|>", "none"},
      {"broken Lua", "local function f(a) end\nf(1, <|>\nlocal = = )", "fun(a) | [a] | -\nactive 0 param 1"},
  };
  expect_signature_cases(cases, testing::empty_store());
  // Offsets past the end of the text.
  const testing::QuerySnippet s = analyze_snippet("local function f(a) end\nf(1)");
  // The text is 28 long: 24 for the first line with its newline and 4 for f(1). So 28 is the very
  // end, right behind the closing parenthesis, 29 the first offset beyond it, and the last value
  // is one where adding 1 wraps to 0 in 32 bits.
  for (const TextSize offset : {TextSize(28), TextSize(29), TextSize(1000), TextSize(0xFFFFFFFFu)})
    EXPECT_EQ(signature_help_at(s.file, *s.tree, offset), std::nullopt) << offset;
}

TEST(SignatureHelp, RestoresTheQueryContext) {
  QueryContext marked;
  marked.secrets_ruled_out = true;
  // Installed before the queries, so that a query which leaves its own context behind would be
  // seen as a lost flag.
  QueryContext::install(marked);
  const testing::QuerySnippet s = analyze_snippet("local function f(a) end\nf(<|>)");
  EXPECT_TRUE(signature_help_at(s.file, *s.tree, s.offset));
  EXPECT_TRUE(secrets_ruled_out());
  // Offset 0 is on the word local, outside a call, so this covers the path without an answer; the
  // context has to come back on that path too.
  EXPECT_FALSE(signature_help_at(s.file, *s.tree, 0));
  EXPECT_TRUE(secrets_ruled_out());
  // Puts a default context back so the flag doesn't reach later tests in this process. The checks
  // above are EXPECT, so a failing one still gets here.
  QueryContext::install(QueryContext{});
}

// The signatures are written as at the call: where the callee's only secret predicate is
// cleared, its secret return reads as the plain type.
TEST(SignatureHelp, WrittenAsAtTheCall) {
  // The same call is marked twice, inside the branch that clears InCombat and after its end, so
  // only the position can make the two labels differ.
  const testing::QuerySnippet s = analyze_snippet(
      "---@secret-when InCombat\n---@return secret<number>\nlocal function Health() end\n"
      "---@secret-clears InCombat\n---@return boolean\nlocal function Ready() end\n"
      "if not Ready() then\n  local a = Health(<|>)\nend\nlocal b = Health(<|>)\n");
  // Fatal, because the marks are indexed below.
  ASSERT_EQ(s.marks.size(), 2u);
  EXPECT_EQ(signature_lines(signature_help_at(s.file, *s.tree, s.marks[0])), "fun(): number | |\nactive 0 param 0");
  EXPECT_EQ(signature_lines(signature_help_at(s.file, *s.tree, s.marks[1])),
            "fun(): secret<number> | |\nactive 0 param 0");
}

// The string library of the game-API store answers a method of a string literal; only a
// parameter named self is left out of a method call's labels.
TEST(SignatureHelp, StringLiteralReceiver) {
  const testing::QuerySnippet s = analyze_snippet("local u = ('x'):upper(<|>)", testing::annotation_store());
  const std::optional<CallSignatures> help = signature_help_at(s.file, *s.tree, s.offset);
  ASSERT_TRUE(help);
  ASSERT_FALSE(help->signatures.empty());
  // Only the first label is compared, so further signatures or documentation in the store don't
  // affect the test.
  EXPECT_EQ(help->signatures.front().label, "fun(s: string | number): string");
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
