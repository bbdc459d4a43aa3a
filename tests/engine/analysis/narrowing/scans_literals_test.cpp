// Literal texts, comparisons between two literals and `(x or D) op K`.
#include <gtest/gtest.h>

#include "engine/analysis/narrowing/syntax_scans.hpp"
#include "scans_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using narrowing::LiteralComparison;
using syntax::Operator;

// Requires exactly two direct child expressions, so reading both[1] can't run past the vector. Any
// other shape throws, which ends the test at that row instead of letting it check the wrong nodes.
std::pair<syntax::AstExpr, syntax::AstExpr> comparison(const ScannedCondition& s) {
  const std::vector<syntax::AstExpr> both = s.condition().node().child_expressions();
  if (both.size() != 2) throw std::logic_error("not a comparison");
  return {both[0], both[1]};
}

ScannedCondition scan_condition(std::string_view condition) {
  return scan("local x, f\nif " + std::string(condition) + " then end\n");
}

// Each operand is put through both readers, so a row also shows that a number has no string
// content and a string has no number text.
TEST(LiteralTexts, NumberTextsAndQuotedContents) {
  struct Case {
    std::string_view operand;
    std::optional<std::string> number;
    std::optional<std::string> content;
  };
  // Texts are kept as written, except that `- -1` loses its space and becomes "--1". Escapes
  // aren't decoded: the backslash in 'it\'s' stays. An empty quoted string yields an empty
  // content, which differs from nullopt for "not a quoted literal"; `[[long]]` gets nullopt from
  // both readers.
  const Case cases[] = {
      {"5", "5", std::nullopt},
      {"-1.5e3", "-1.5e3", std::nullopt},
      {"- -1", "--1", std::nullopt},
      {"0x1F", "0x1F", std::nullopt},
      {"'a b'", std::nullopt, "a b"},
      {"\"\"", std::nullopt, ""},
      {"'it\\'s'", std::nullopt, "it\\'s"},
      {"[[long]]", std::nullopt, std::nullopt},
      {"x", std::nullopt, std::nullopt},
      {"-x", std::nullopt, std::nullopt},
      {"#'ab'", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    // `== nil` gives the operand a partner, so that comparison() finds two children. Unary minus
    // and `#` bind tighter than `==`, so `-1.5e3` arrives whole as the first one.
    const ScannedCondition s = scan_condition(std::string(c.operand) + " == nil");
    const syntax::AstExpr operand = comparison(s).first;
    EXPECT_EQ(narrowing::number_literal_text(operand), c.number);
    EXPECT_EQ(narrowing::string_literal_content(operand), c.content);
  }
}

TEST(LiteralTexts, ComparisonsOfTwoLiterals) {
  // Numbers are compared by value and not by text: `1 == 1.0` holds, and 0x10 is 16, so `0x10 >
  // 15` holds too. Quoted strings are decided for `==` and `~=`, but their order isn't, nor is a
  // string against a number.
  const std::pair<std::string_view, LiteralComparison> cases[] = {
      {"'a' == 'a'", LiteralComparison::True},
      {"'a' ~= 'a'", LiteralComparison::False},
      {"\"a\" == 'b'", LiteralComparison::False},
      {"'a' < 'b'", LiteralComparison::Undecided},
      {"'a' == 1", LiteralComparison::Undecided},
      {"1 == 1.0", LiteralComparison::True},
      {"0x10 > 15", LiteralComparison::True},
      {"-2 >= 1", LiteralComparison::False},
      {"1e2 <= 100", LiteralComparison::True},
      {"2 ~= 2", LiteralComparison::False},
      // A double negation, as the number parser reads it.
      {"- -1 == 1", LiteralComparison::True},
      {"- -1 < 0", LiteralComparison::False},
      {"[[a]] == [[a]]", LiteralComparison::Undecided},
      {"nil == nil", LiteralComparison::Undecided},
  };
  for (const auto& [condition, expected] : cases) {
    SCOPED_TRACE(condition);
    const ScannedCondition s = scan_condition(condition);
    const auto [a, b] = comparison(s);
    const Operator op = *s.condition().node().binary_operator();
    EXPECT_EQ(narrowing::compare_literals(a, b, op), expected);
  }
}

TEST(LiteralTexts, OrDefaultComparisonPaths) {
  using V = std::vector<std::string>;
  // A path is expected when the default alone would fail the comparison, because a true result
  // then proves that x supplied the value. With x nil, `(x or 0) > 0` becomes 0 > 0, which is
  // false, so success tells something about x; `(x or 0) >= 0` becomes 0 >= 0, which is true, and
  // proves nothing.
  const std::pair<std::string_view, std::optional<V>> cases[] = {
      {"(x or 'none') == 'ready'", V{"x"}},
      {"(x or 'ready') == 'ready'", std::nullopt},
      {"(x.count or 0) > 0", V{"x", "count"}},
      {"0 < (x.count or 0)", V{"x", "count"}},
      {"(x or 0) >= 0", std::nullopt},
      {"(f() or 0) == 1", std::nullopt},
      {"(x[f] or 0) > 0", std::nullopt},
      {"(x and 0) > 0", std::nullopt},
      {"(x or y or 0) > 0", std::nullopt},
  };
  for (const auto& [condition, expected] : cases) {
    SCOPED_TRACE(condition);
    const ScannedCondition s = scan_condition(condition);
    const auto [a, b] = comparison(s);
    const Operator op = *s.condition().node().binary_operator();
    // The operator is passed as written, so the callee must know which side the group was on.
    // Without the flag, `0 < (x.count or 0)` would be read as `(x.count or 0) < 0`.
    const bool group_left = a.kind() == syntax::AstExpr::Kind::Grouped;
    const syntax::AstExpr& group = group_left ? a : b;
    const syntax::AstExpr& other = group_left ? b : a;
    EXPECT_EQ(narrowing::or_default_comparison_path(group, other, op, group_left), expected);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
