// The diagnostic-directive check: unknown codes, the missing ':' and the caller's
// extra codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/diagnostics/unknown_diag_code.hpp"

namespace orvane::engine::diagnostics {
namespace {

using testing::ExpectedReport;

// Feeds `---@diagnostic` directives to the rule and compares the formatted reports. The rule
// produces two codes: one for an entry that names no known diagnostic, and one for a directive
// whose kind has no ':' after it.
constexpr std::string_view U = "unknown-diag-code";
constexpr std::string_view MALFORMED_DIRECTIVE = "malformed-annotation";

TEST(UnknownDiagCode, CodeListsAndMissingColons) {
  struct Case {
    const char* name;
    std::string source;
    std::vector<ExpectedReport> expected;
  };
  // The two numbers that may end an expected report pick a part of the quoted text: an offset into
  // it and a length. `disable-next-line` has 17 characters, so 17 and 1 mark the single character
  // after it. For the code `a` the search text is `a,`, because a bare `a` would first match
  // inside `@diagnostic`.
  const std::vector<Case> cases = {
      {"one unknown among known", "---@diagnostic disable-next-line: undefined-global, undefined-fild\n",
       {{U, "unknown diagnostic code 'undefined-fild'", "undefined-fild"}}},
      {"syntax and an alias are known", "---@diagnostic disable: syntax, param-type-mismatch, unused-label\n", {}},
      {"codes compare case-sensitively", "---@diagnostic disable: Unused-Local\n",
       {{U, "unknown diagnostic code 'Unused-Local'", "Unused-Local"}}},
      {"missing colon", "---@diagnostic disable-next-line undefined-global\n",
       {{MALFORMED_DIRECTIVE, "Missing ':' after @diagnostic disable-next-line", "disable-next-line", 17, 1}}},
      {"kind alone", "---@diagnostic disable\nlocal x = 1\n",
       {{MALFORMED_DIRECTIVE, "Missing ':' after @diagnostic disable", "disable", 7, 1}}},
      {"other first word", "---@diagnostic foo bar\n", {}},
      {"empty pieces skipped", "---@diagnostic disable: a,,b\n",
       {{U, "unknown diagnostic code 'a'", "a,", 0, 1}, {U, "unknown diagnostic code 'b'", ",b", 1, 1}}},
      {"empty list", "---@diagnostic disable:\n", {}},
      {"a trailing comment is no code", "---@diagnostic disable: undefined-global -- reason\n", {}},
      {"a code ends at white space", "---@diagnostic disable: undefined-globl -- reason, x\n",
       {{U, "unknown diagnostic code 'undefined-globl'", "undefined-globl"}}},
      {"inside a longer comment", "-- note ---@diagnostic disable: foo\n",
       {{U, "unknown diagnostic code 'foo'", "foo"}}},
      {"spaced marker", "--- @diagnostic disable : nope\n", {{U, "unknown diagnostic code 'nope'", "nope"}}},
      {"plain comment", "-- @diagnostic disable: nope\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(testing::run_rule(rule_unknown_diag_code(), c.source), testing::expect_lines(c.source, c.expected));
  }
}

TEST(UnknownDiagCode, EnableAtTheEndOfTheFileIsClampedToTheText) {
  const std::string source = "---@diagnostic enable";
  // The missing-colon report normally covers the character after the kind. This text is 21
  // characters long with no newline, so nothing follows `enable` and the range shrinks to an empty
  // one at column 22.
  EXPECT_EQ(testing::run_rule(rule_unknown_diag_code(), source),
            (std::vector<std::string>{"1:22-1:22: [malformed-annotation] Missing ':' after @diagnostic enable"}));
}

TEST(UnknownDiagCode, PluginCodesOfTheAnalysisAreKnown) {
  const std::string source = "---@diagnostic disable: my-plugin-code, other-code\n";
  auto a = testing::analyse_fixture(source);
  // The plugin codes are set on the finished analysis, so the rule has to read them from there
  // when it runs. Only `other-code` is then left unknown.
  a.file.plugin_codes = {"my-plugin-code"};
  EXPECT_EQ(testing::run_rule(rule_unknown_diag_code(), a),
            testing::expect_lines(source, {{U, "unknown diagnostic code 'other-code'", "other-code"}}));
  EXPECT_TRUE(rule_unknown_diag_code().is_annotation_rule());
}

}  // namespace
}  // namespace orvane::engine::diagnostics
