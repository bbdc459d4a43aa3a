// Lowering of literals, unary and grouped expressions, `...` and casts, and the
// content ranges of string literals.
#include <gtest/gtest.h>

#include "engine/analysis/ir/lowering.hpp"
#include "expr_printer.hpp"
#include "lowering_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

struct LiteralCase {
  const char* source;
  const char* expected;
};

TEST(LowerLiterals, ValuesOfTheExpressionKinds) {
  // Numbers keep their source spelling, as `0x1F` shows, and parentheses survive as `Same` instead
  // of vanishing. `file` marks a `...` outside a function. The function literal prints only its
  // index, whatever its body holds.
  const LiteralCase cases[] = {
      {"return 'a\\nb'", "Str(a\\nb)"},  // escapes stay as written
      {"return \"abc", "Str(abc)"},       // unterminated
      {"return \"", "Str()"},
      {"return [=[x]]", "Str(x]])"},     // mismatched closing level
      {"return [[long]]", "Str(long)"},
      {"return 42", "Num(42)"},
      {"return 0x1F", "Num(0x1F)"},
      {"return true", "Const(Boolean(Some(true)))"},
      {"return false", "Const(Boolean(Some(false)))"},
      {"return nil", "Const(Nil)"},
      {"return -5", "Un(- Num(5))"},
      {"return - -5", "Un(- Un(- Num(5)))"},
      {"local t return #t", "Un(# Ref(t@0))"},
      {"local x return not x", "Un(not Ref(x@0))"},
      {"return (1)", "Same(Num(1))"},
      {"return (...)", "Same(Vararg(0,file))"},
      {"return ...", "Vararg(0,file)"},
      {"return function(...) return ... end", "Fn(0)"},
  };
  for (const LiteralCase& c : cases) {
    // A fresh context for each case, so indices such as the one in `Fn(0)` start over and don't
    // depend on the order of the table.
    Lowered l = lower_returned(c.source);
    EXPECT_EQ(l.text(), c.expected) << c.source;
  }
}

TEST(LowerLiterals, NegatedNumberKeepsBothTexts) {
  Lowered l = lower_returned("return -5");
  // The operand is appended before the operator that refers to it, and the number itself stays
  // unsigned.
  EXPECT_EQ(appended(l.ctx(), l.first), "#0 Num(5)\n#1 Un(- #0)\n");
  // The signed text is recorded under the id of the unary expression, next to the plain `5` of its
  // operand. For `- -5` the outer minus is put in front of the inner text, giving `--5` without
  // the blank of the source.
  EXPECT_EQ(l.ctx().number_values.at(l.value), "-5");
  Lowered twice = lower_returned("return - -5");
  EXPECT_EQ(twice.ctx().number_values.at(twice.value), "--5");
  EXPECT_EQ(l.ctx().expr(l.value).as<Expr::Unary>()->op, OperatorCode::Sub);
  ASSERT_EQ(l.ctx().unary_op_sites.size(), 1u);
  EXPECT_EQ(l.ctx().unary_op_sites[0].expr, l.value);
  // The site spans operator and operand: `-5` begins behind the seven characters of `return ` and
  // ends at 9.
  EXPECT_EQ(l.ctx().unary_op_sites[0].start, 7u);
  EXPECT_EQ(l.ctx().unary_op_sites[0].end, 9u);
}

TEST(LowerLiterals, UnarySitesOnlyForRealOperators) {
  for (const char* source : {"local t return #t", "local x return not x", "local x return -x"}) {
    Lowered l = lower_returned(source);
    EXPECT_EQ(l.ctx().unary_op_sites.size(), 1u) << source;
  }
  // Parentheses lower to a wrapper entry of their own, but they are no operator and must leave no
  // site.
  Lowered plain = lower_returned("return (1)");
  EXPECT_TRUE(plain.ctx().unary_op_sites.empty());
}

TEST(LowerLiterals, VarargsRecordTheirScopeAndLevel) {
  Lowered file = lower_returned("return ...");
  // The scope is looked up by the id of the `...` expression and is the one lowering was given,
  // here that of the file's block.
  EXPECT_EQ(file.ctx().vararg_scopes.at(file.value), ScopeIndex(0));
  // Inside a function body the walk sets the current function.
  Lowered inner = lower_returned("return ...", {.before = [](ParsedContext& p) {
                                   // The source is the same file-level snippet as above; setting
                                   // the current function alone drops the `file` mark. The level
                                   // therefore comes from the context and not from the position of
                                   // the node in the tree.
                                   p.ctx().current_function = FunctionIndex(0);
                                 }});
  EXPECT_EQ(inner.text(), "Vararg(0)");
}

TEST(LowerLiterals, UnknownForWhatHasNoValue) {
  // A unary operator without operand after a syntax error.
  Lowered l = lower_returned("return not");
  // The whole expression becomes unknown; no `Un` is printed around a missing operand.
  EXPECT_EQ(l.text(), "?");
}

TEST(LowerLiterals, CastReplacesTheValueAndKeepsTheLoweredEntries) {
  Lowered l = lower_returned("local x return x --[[@as integer]]");
  EXPECT_EQ(l.text(), "Const(Number)");
  // The name is still lowered first and keeps its entry; the cast appends a constant behind it and
  // hands that out as the result.
  EXPECT_EQ(appended(l.ctx(), l.first), "#0 Ref(x@0)\n#1 Const(Number)\n");
  // The declared-shape flag is raised only while the cast is lowered.
  EXPECT_FALSE(l.ctx().lowering_declared_shape);
  // A cast that names no type changes nothing, so the result is the plain reference.
  Lowered unknown_type = lower_returned("local x return x --[[@as]]");
  EXPECT_EQ(unknown_type.text(), "Ref(x@0)");
}

// A context remembers that its own text holds no cast; a node of another tree is
// still read for one, before and after that.
TEST(LowerLiterals, CastsOfAnotherTreeAreStillRead) {
  ParsedContext plain = parse_with_scopes("local x return x");
  ParsedContext other = parse_with_scopes("return 1 --[[@as integer]]");
  const auto own = syntax::AstExpr::cast(plain.find(syntax::SyntaxKind::NameRef, "x"));
  const auto foreign = syntax::AstExpr::cast(other.find(syntax::SyntaxKind::Literal, "1"));
  ASSERT_TRUE(own && foreign);
  // The first round asks before anything is remembered about the context's own text, the second
  // after both trees have been read. Neither answer may leak into the other: the own name stays
  // without a cast and the foreign literal keeps its one.
  for (int round = 0; round < 2; ++round) {
    EXPECT_FALSE(ir::lower_subexpression(plain.ctx(), *own, ScopeIndex(0)).cast_applied) << round;
    const ir::LoweredExpr cast = ir::lower_subexpression(plain.ctx(), *foreign, ScopeIndex(0));
    EXPECT_TRUE(cast.cast_applied) << round;
    EXPECT_EQ(show(plain.ctx(), cast.value), "Const(Number)") << round;
  }
}

TEST(LowerLiterals, StringContentRanges) {
  struct Range {
    std::string_view text;
    std::size_t start, end;
  };
  // Ranges are half-open. A lone quote counts as an opening one and leaves empty content at 1. A
  // closing mark that doesn't match is content: `[[x]=]` runs from 2 to 6. `[==x` has no second
  // bracket and so opens nothing, which makes the whole text content, as for `abc`.
  const Range ranges[] = {
      {"", 0, 0},      {"\"ab\"", 1, 3}, {"\"ab", 1, 3},    {"'", 1, 1},        {"'a\"", 1, 3},
      {"[==[x]==]", 4, 5}, {"[[x]=]", 2, 6}, {"[==x", 0, 4}, {"[[", 2, 2},       {"abc", 0, 3},
  };
  for (const Range& r : ranges) {
    EXPECT_EQ(ir::string_literal_content_range(r.text), (std::pair{r.start, r.end})) << r.text;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
