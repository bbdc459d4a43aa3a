// The per-file filter of rule results and the configuration lines of `check`.
#include "cli/check_report.hpp"

#include <gtest/gtest.h>

#include "engine/annotations/diagnostic_directives.hpp"

namespace orvane::cli {
namespace {

namespace ann = engine::annotations;

// Calls the two functions that make problem lines directly, with texts held in memory.
// report_diagnostic passes one rule result through the disabled codes, the severity overrides and
// the directives, then counts it and appends its line; report_config_problem returns the line for
// one place in a configuration. Severities go in as 1 for error, 2 for warning, 3 for information
// and 4 for hint. Each row of the first table gets fresh counts and lines, so its expectation
// covers one result.
TEST(ReportDiagnostic, FiltersWordsAndCounts) {
  // Line 0 "x = 1\r", line 1 "y = 2", line 2 empty; the text is 13 bytes long.
  const std::string text = "x = 1\r\ny = 2\n";
  const core::LineIndex line_map(text);
  const std::vector<ann::DiagnosticDirective> directives = {
      {{"param-type-mismatch"}, 0, ann::DIRECTIVE_DISABLE_LINE},
      {{}, 0, ann::DIRECTIVE_DISABLE_NEXT_LINE},
  };
  struct Case {
    const char* name;
    const char* code;
    std::uint32_t severity;
    std::uint64_t start;
    bool show_hints;
    std::vector<std::string> lines;
    CheckStats counted;  // errors, warnings and hints only
  };
  // Sets three fields and leaves the rest at their defaults, so comparing the whole struct also
  // shows that no other count moved.
  auto counts = [](std::uint64_t errors, std::uint64_t warnings, std::uint64_t hints) {
    CheckStats s;
    s.errors = errors;
    s.warnings = warnings;
    s.hints = hints;
    return s;
  };
  // A hidden hint is still counted, a disabled or silenced result is not. Offset 5 is the carriage
  // return, shown as column 6. Offset 13 equals the length of the text and is still a place, 3:1,
  // while 14 is dropped without a count.
  const Case cases[] = {
      {"error", "undefined-global", 1, 4, false, {"d/a.lua:1:5: error[undefined-global] m"}, counts(1, 0, 0)},
      {"carriage return is a column", "undefined-global", 2, 5, false,
       {"d/a.lua:1:6: warning[undefined-global] m"}, counts(0, 1, 0)},
      {"information is a warning", "unused-vararg", 3, 0, false, {"d/a.lua:1:1: warning[unused-vararg] m"},
       counts(0, 1, 0)},
      {"override to information", "create-global", 1, 0, false, {"d/a.lua:1:1: warning[create-global] m"},
       counts(0, 1, 0)},
      {"override to hint, hidden", "undefined-field", 2, 0, false, {}, counts(0, 0, 1)},
      {"override to hint, shown", "undefined-field", 2, 0, true, {"d/a.lua:1:1: hint[undefined-field] m"},
       counts(0, 0, 1)},
      {"disabled code", "unused-local", 2, 0, true, {}, counts(0, 0, 0)},
      {"disabled code wins over its override", "redundant-parameter", 2, 0, true, {}, counts(0, 0, 0)},
      {"directive through an alias", "type-mismatch", 2, 2, true, {}, counts(0, 0, 0)},
      {"next-line directive for every code", "undefined-global", 2, 8, true, {}, counts(0, 0, 0)},
      {"start at the end of the text", "undefined-global", 2, 13, false, {"d/a.lua:3:1: warning[undefined-global] m"},
       counts(0, 1, 0)},
      {"start past the end of the text", "undefined-global", 1, 14, true, {}, counts(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CheckStats stats;
    std::vector<std::string> lines;
    // "redundant-parameter" is both disabled and overridden to error, which lets one row show that
    // disabling wins.
    ReportContext context{{"unused-local", "redundant-parameter"},
                          {{"create-global", 3}, {"undefined-field", 4}, {"redundant-parameter", 1}},
                          line_map,
                          directives,
                          stats,
                          c.show_hints,
                          lines,
                          "d/a.lua"};
    report_diagnostic(context, c.code, c.severity, c.start, "m");
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(stats, c.counted);
  }
}

TEST(ReportConfigProblem, PositionsAndPaths) {
  auto report = [](std::filesystem::path path, std::string text) {
    engine::config::ConfigReport r;
    r.path = std::move(path);
    r.text = std::move(text);
    return r;
  };
  struct Case {
    const char* name;
    engine::config::ConfigReport report;
    std::uint64_t offset;
    std::string line;
  };
  const Case cases[] = {
      {"inside the text", report("/ws/.orvanerc.json", "{\n  \"x\": 1\n}"), 4, ".orvanerc.json:2:3: warning[config] m"},
      {"past the end: the last byte", report("/ws/A/.orvanerc.json", "{\n"), 9, "A/.orvanerc.json:1:2: warning[config] m"},
      {"empty file", report("/ws/.orvanerc.json", ""), 7, ".orvanerc.json:1:1: warning[config] m"},
      {"outside the folder", report("/ws2/.orvanerc.json", "{}"), 0, "/ws2/.orvanerc.json:1:1: warning[config] m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(report_config_problem(c.report, "/ws", "warning", c.offset, "m"), c.line);
  }
}

}  // namespace
}  // namespace orvane::cli
