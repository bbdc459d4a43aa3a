// The summary of `check`, its result line and status, and grouped counts.
#include "cli/check_summary.hpp"

#include <gtest/gtest.h>

#include "cli/format_thousands.hpp"

namespace orvane::cli {
namespace {

// Checks the text that closes a run, built from plain counts without running a check.
// format_thousands groups the digits, check_summary puts the counts and the result line together,
// and check_status turns the same totals, hint setting and unreadable count into the exit status.
// The result table tests the last two side by side, because text and status have to agree.
TEST(FormatThousands, GroupsOfThreeFromTheRight) {
  // The pairs 999 and 1000 sit on either side of the first comma; the last row is the largest
  // 64-bit value.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0"},           {7, "7"},           {999, "999"},
      {1000, "1,000"},    {12345, "12,345"},  {1234567, "1,234,567"},
      {1000000, "1,000,000"}, {18446744073709551615ull, "18,446,744,073,709,551,615"},
  };
  for (const auto& [count, text] : cases) EXPECT_EQ(format_thousands(count), text) << count;
}

CheckStats with(std::uint64_t errors, std::uint64_t warnings, std::uint64_t hints) {
  CheckStats s;
  s.errors = errors;
  s.warnings = warnings;
  s.hints = hints;
  return s;
}

TEST(CheckSummary, ResultLineAndStatus) {
  struct Case {
    CheckStats totals;
    bool show_hints;
    std::uint64_t unreadable;
    const char* tail;  // the summary after the blank line that precedes the result
    int status;
  };
  // Hints fail the check when they are shown and not when they are hidden. An unreadable file
  // fails it even with no problem found, and its line then takes the place of "No issues found".
  const Case cases[] = {
      {with(0, 0, 0), false, 0, "  No issues found\n", 0},
      {with(1, 0, 0), false, 0, "  1 error\n", 1},
      {with(2, 1, 0), false, 0, "  2 errors, 1 warning\n", 1},
      {with(0, 3, 0), true, 0, "  3 warnings\n", 1},
      {with(1, 2, 1), false, 0, "  1 error, 2 warnings (1 hints hidden, use --severity hint)\n", 1},
      {with(1, 2, 2), true, 0, "  1 error, 2 warnings, 2 hints\n", 1},
      {with(0, 0, 1), false, 0, "  No errors or warnings (1 hints hidden, use --severity hint)\n", 0},
      {with(0, 0, 1), true, 0, "  No errors or warnings, 1 hint\n", 1},
      {with(0, 0, 0), false, 1, "  1 file couldn't be read: see the warnings above\n", 1},
      {with(0, 1, 0), false, 2, "  1 warning\n  2 files couldn't be read: see the warnings above\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    // 0.04 seconds is rounded to one decimal, which gives the "0.0s" in the head.
    const std::string text = check_summary(c.totals, 0.04, c.show_hints, c.unreadable);
    // With no symbols counted there is no "Type coverage" line, so nothing is divided by zero.
    const std::string head = "\nChecked 0 files (0 lines) in 0.0s\n\n  Functions:     0 (0 annotated)\n  Classes:       0\n\n";
    EXPECT_EQ(text, head + c.tail);
    EXPECT_EQ(check_status(c.totals, c.show_hints, c.unreadable), c.status);
  }
}

TEST(CheckSummary, CountsLibraryFilesAndCoverage) {
  // Two of three symbols resolved is 66.67 percent, printed as 66.7%, and 12.34 seconds becomes
  // 12.3s.
  CheckStats s;
  s.files = 1234;
  s.lines = 1234567;
  s.functions = 1000;
  s.annotated_functions = 999;
  s.classes = 4321;
  s.symbols = 3;
  s.resolved_symbols = 2;
  s.library_skipped = 2;
  EXPECT_EQ(check_summary(s, 12.34, false, 0),
            "\nChecked 1234 files (1,234,567 lines) in 12.3s (2 library files skipped)\n\n"
            "  Functions:     1,000 (999 annotated)\n"
            "  Classes:       4,321\n"
            "  Type coverage: 66.7% of symbols resolved\n\n"
            "  No issues found\n");
  // A single skipped file changes the noun to "file".
  s.library_skipped = 1;
  EXPECT_NE(check_summary(s, 0, false, 0).find(" (1 library file skipped)\n"), std::string::npos);
}

}  // namespace
}  // namespace orvane::cli
