// The two syntax-walk rules over small snippets, run through the runner's node walk:
// each expected line is "L:C-L:C: [code] message".
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/diagnostics/ast_kinds.hpp"
#include "engine/diagnostics/not_precedence.hpp"
#include "engine/diagnostics/run_diagnostics.hpp"
#include "engine/diagnostics/statement_flow.hpp"
#include "syntax/ast.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::diagnostics {
namespace {

// Runs short Lua snippets through one syntax rule at a time and compares the rendered diagnostics,
// in order, with the expected lines. A table row goes from expect_flow_cases to lines_of, which
// analyses the source and walks its nodes with just that rule active. Two tests stand apart: one
// holds the statement and expression kind tables against the typed casts, and the other uses the
// production rules, because the order between two rules cannot show when one runs alone. Columns
// count from 1 and a range's end is exclusive, so the 14 characters of `while x do end` give
// 1:1-1:15.
struct FlowCase {
  const char* source;
  // In report order. An empty list means the rule must stay silent, and since whole vectors are
  // compared, an extra, missing or reordered line fails the row.
  std::vector<std::string> lines;
};

std::vector<std::string> lines_of(RuleAccessor rule, const std::string& source) {
  const testing::AnalysedFixture fixture = testing::analyse_fixture(source);
  // Fills the first and third rule tables with nothing, so each line that comes back stems from
  // the rule under test, which sits alone in the second.
  const std::array<RuleAccessor, 0> none{};
  const std::array<RuleAccessor, 1> syntax_rules{rule};
  return testing::diagnostic_lines(
      fixture, run_diagnostics_with_rules(fixture.file, *fixture.tree, RuleTables{none, syntax_rules, none}));
}

// EXPECT_EQ lets the remaining rows run after a failure. The source is printed because a row has
// no name of its own.
void expect_flow_cases(RuleAccessor rule, const std::vector<FlowCase>& cases) {
  for (const FlowCase& c : cases) EXPECT_EQ(lines_of(rule, c.source), c.lines) << c.source;
}

// For a loop the range is the whole statement, for a branch just its opening: `if a then` gives
// 1:1-1:10 and the bare `else` 2:19-2:23. A comment or a `break` is enough to make a body count as
// filled, while an empty `do` block or function body is accepted as it is.
TEST(StatementFlow, EmptyBodiesOfLoopsAndBranches) {
  expect_flow_cases(&rule_statement_flow,
               {
                   {"while x do end", {"1:1-1:15: [empty-block] empty block"}},
                   {"while x do -- later\nend", {}},
                   // Leaving the loop is what the block does.
                   {"while x do break end", {}},
                   {"for i = 1, 3 do if i == 2 then break end end", {}},
                   {"repeat until x", {"1:1-1:15: [empty-block] empty block"}},
                   {"for k in pairs(t) do end", {"1:1-1:25: [empty-block] empty block"}},
                   {"do end\nlocal function f() end", {}},
                   {"if a then\nelseif b then x() else end",
                    {"1:1-1:10: [empty-block] empty block", "2:19-2:23: [empty-block] empty block"}},
                   {"if a then x() end", {}},
               });
}

// A break or return reports the one statement right after it, not the whole dead tail. In the
// first row `a = 1` gets 1:19-1:24 and `b = 2` gets no line; the semicolon between is not taken
// for a statement.
TEST(StatementFlow, CodeAfterBreakAndReturn) {
  expect_flow_cases(&rule_statement_flow,
               {
                   {"while x do break; a = 1; b = 2 end",
                    {"1:19-1:24: [code-after-break] unreachable code after break statement"}},
                   {"while x do a = 1; break end", {}},
                   // The parser goes on after a misplaced return; each return reports its follower.
                   {"local function f()\nreturn 1\na = 1\nb = 2\nreturn 2\nc = 3\nend",
                    {"3:1-3:6: [unreachable-code] unreachable code after return statement",
                     "6:1-6:6: [unreachable-code] unreachable code after return statement"}},
                   // One block with all three: the code after the break comes first, then the
                   // followers of returns in order, then the bare return ending the function.
                   {"local function f()\nreturn 1\na = 1\nbreak\nb = 2\nreturn\nend",
                    {"5:1-5:6: [code-after-break] unreachable code after break statement",
                     "3:1-3:6: [unreachable-code] unreachable code after return statement",
                     "6:1-6:7: [redundant-return] redundant return statement at end of function"}},
               });
}

// Redundant means a return without values as the last statement of the function's own body.
// `return nil` hands back a value, a return at file level ends no function, and one inside a loop
// also leaves the loop, so these three stay silent.
TEST(StatementFlow, BareReturnEndingAFunction) {
  expect_flow_cases(&rule_statement_flow,
               {
                   {"local function f() g() return end",
                    {"1:24-1:30: [redundant-return] redundant return statement at end of function"}},
                   {"local f = function() return end",
                    {"1:22-1:28: [redundant-return] redundant return statement at end of function"}},
                   {"local function f() return nil end", {}},
                   {"g()\nreturn", {}},
                   {"local function f() while x do g() return end end", {}},
               });
}

// The rule speaks when start, limit and step are all numbers it can read from the source, with a
// missing step taken as 1. From 10 to 1 with step 1 the start is already past the limit. Equal
// bounds, as in `1, 1, -1`, run once and are accepted. One minus sign is read, as in -2.25, but `-
// -10`, a name or a variable step silences the rule. Messages print the value and not the
// spelling, so 1e3 appears as 1000. On an empty loop the empty-block line comes first.
TEST(StatementFlow, CountedLoopsThatCannotRun) {
  expect_flow_cases(
      &rule_statement_flow,
      {
          {"for i = 10, 1 do g() end",
           {"1:1-1:25: [count-down-loop] loop from 10 to 1 will not execute (implicit step is 1; use -1)"}},
          {"for i = 1, 10, -1 do g() end",
           {"1:1-1:29: [count-down-loop] loop from 1 to 10 with step -1 will not execute"}},
          {"for i = 1, 10, 0 do g() end", {"1:1-1:28: [count-down-loop] loop from 1 to 10 with step 0 will loop forever"}},
          {"for i = 1.5, -2.25, 0.1 do g() end",
           {"1:1-1:35: [count-down-loop] loop from 1.5 to -2.25 with step 0.1 will not execute"}},
          {"for i = 1e3, 1 do g() end",
           {"1:1-1:26: [count-down-loop] loop from 1000 to 1 will not execute (implicit step is 1; use -1)"}},
          {"for i = 10, 1 do end",
           {"1:1-1:21: [empty-block] empty block",
            "1:1-1:21: [count-down-loop] loop from 10 to 1 will not execute (implicit step is 1; use -1)"}},
          {"for i = 10, 1, s do g() end", {}},
          {"for i = 1, 1, -1 do g() end", {}},
          {"for i = 10, 1, -1 do g() end", {}},
          {"for i = n, 1 do g() end", {}},
          {"for i = - -10, 1 do g() end", {}},
          // A hexadecimal bound has no value.
          {"for i = 0x10, 1 do g() end", {}},
      });
}

// Too few values are reported over the whole statement, a surplus one at its own position: the 3
// in `a.b, c[1] = 1, 2, 3` sits at 1:19. A call or `...` at the end of the list can yield several
// values, so the count is unknown and nothing is said. Parentheses cut a call down to one value,
// which makes `(f())` countable again.
TEST(StatementFlow, ValueCountsOfAssignments) {
  expect_flow_cases(&rule_statement_flow,
               {
                   {"local a, b = 1", {"1:1-1:15: [unbalanced-assignments] 2 variable(s) but only 1 value(s)"}},
                   {"a = 1, 2", {"1:8-1:9: [redundant-value] 2 value(s) assigned to 1 variable(s)"}},
                   {"a.b, c[1] = 1, 2, 3", {"1:19-1:20: [redundant-value] 3 value(s) assigned to 2 variable(s)"}},
                   {"local a, b = f()", {}},
                   {"local a, b = ...", {}},
                   {"local a, b = 1, f()", {}},
                   {"local a, b = (f())", {"1:1-1:19: [unbalanced-assignments] 2 variable(s) but only 1 value(s)"}},
                   {"local a", {}},
                   {"local a, b = 1, 2", {}},
               });
}

// Lua reads `not a == b` as `(not a) == b`, and the range covers the full comparison. With a `not`
// on both sides, == and ~= compare two booleans and are accepted, but `<` is still reported.
// Parentheses around the left side, or a `not` on the right side alone, give no finding.
TEST(NotPrecedence, NotOnTheLeftOfAComparison) {
  const std::string tail =
      " \u2014 the 'not' applies only to the LHS, not the whole comparison. Add parentheses to clarify intent.";
  expect_flow_cases(&rule_not_precedence,
               {
                   {"x = not a == b", {"1:5-1:15: [not-precedence] 'not' binds tighter than '=='" + tail}},
                   {"x = not a ~= b", {"1:5-1:15: [not-precedence] 'not' binds tighter than '~='" + tail}},
                   {"x = not a == not b", {}},
                   {"x = not a ~= not b", {}},
                   {"x = not a < not b", {"1:5-1:18: [not-precedence] 'not' binds tighter than '<'" + tail}},
                   {"x = not a >= 1", {"1:5-1:15: [not-precedence] 'not' binds tighter than '>='" + tail}},
                   {"x = (not a) == b", {}},
                   {"x = a == not b", {}},
                   {"x = not a and b", {}},
               });
}

// The rule reads statement and expression kinds from tables: they must take exactly the
// nodes the typed casts take, over every kind a program of each construct produces.
TEST(StatementFlow, KindTablesAgreeWithTheCasts) {
  // Has to contain each statement and expression construct the two tables list. When a kind is
  // added to a table, add source here that produces it, or the loop at the end of the test fails.
  const syntax::SyntaxTree tree = syntax::parser::parse(
      "local a, b = 1, -2\na.x, a[1] = (b), {1, k = 2, [3] = 4}\nf(...) o:m(\"s\", #a, not b)\n"
      "do end\nwhile a and b do break end\nrepeat until a < b or a .. b\n"
      "if a then elseif b then else end\nfor i = 1, 2, 3 do end\nfor k, v in pairs(a) do end\n"
      "function t.f(p, ...) return function() end, nil, true end\nlocal function g() return end\n");
  // A snippet that did not parse could lack some constructs, so stop here instead of failing later
  // kind by kind.
  ASSERT_TRUE(tree.errors().empty());
  std::array<bool, syntax::kSyntaxKindCount> seen{};
  for (std::uint32_t i = 0; i < tree.nodes().size(); ++i) {
    const syntax::SyntaxNode node(&tree, i);
    seen[static_cast<std::size_t>(node.kind())] = true;
    // Equality checks both directions: a kind the table lacks fails just like one the cast
    // refuses.
    EXPECT_EQ(is_statement_kind(node.kind()), syntax::Statement::cast(node).has_value()) << kind_name(node.kind());
    EXPECT_EQ(is_expression_kind(node.kind()), syntax::AstExpr::cast(node).has_value()) << kind_name(node.kind());
  }
  // Every kind either table holds was met.
  for (std::size_t k = 0; k < seen.size(); ++k) {
    // The loop above compares only kinds that occur in the tree. Without this check a table entry
    // that no node exercises would go unnoticed.
    if (STATEMENT_NODE_KINDS[k] || EXPRESSION_NODE_KINDS[k])
      EXPECT_TRUE(seen[k]) << kind_name(static_cast<syntax::SyntaxKind>(k));
  }
}

// The loop has an empty body and a `not` on the left of its condition, so both rules report. The
// code filter keeps findings of other production rules out of the count.
TEST(SyntaxRules, ProductionTableRunsStatementFlowBeforeNotPrecedenceOnEachNode) {
  const std::vector<std::string> lines =
      testing::run_fixture("while not a == b do end\n", {.codes = {"empty-block", "not-precedence"}});
  // Fatal, because the next checks index both lines.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].ends_with("[empty-block] empty block")) << lines[0];
  EXPECT_NE(lines[1].find("[not-precedence]"), std::string::npos) << lines[1];
}

}  // namespace
}  // namespace orvane::engine::diagnostics
