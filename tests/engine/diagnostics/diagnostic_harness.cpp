// Test harness of the diagnostic rules: fixture analysis and diagnostic lines.
#include "diagnostic_harness.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/diagnostics/run_diagnostics.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::diagnostics::testing {

namespace {

// Turns a byte offset into "line:column", both counted from 1 and the column in bytes. Only a
// newline before the offset starts a new line: in "x = 1\ny = 2\n", offset 5 (the newline itself)
// gives 1:6 and offset 6 gives 2:1.
std::string line_column(std::string_view text, std::uint64_t offset) {
  // An offset past the end is cut to the text's size, so the loop stays inside the text and the
  // result is the position just behind the last byte.
  offset = std::min<std::uint64_t>(offset, text.size());
  std::uint64_t line = 1;
  std::uint64_t line_start = 0;
  for (std::uint64_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return std::to_string(line) + ":" + std::to_string(offset - line_start + 1);
}

// Counts from 0 and returns npos when the text has too few occurrences. The next search starts one
// byte after the last match, so overlapping matches count: "aa" in "aaa" is found at 0 and at 1.
std::size_t nth_occurrence(std::string_view source, std::string_view text, int nth) {
  std::size_t pos = source.find(text);
  for (int i = 0; i < nth && pos != std::string_view::npos; ++i) pos = source.find(text, pos + 1);
  return pos;
}

// Builds the lines through diagnostic_line, as diagnostic_lines does, so expected and found text
// differ only where the diagnostics do.
std::vector<std::string> expected_lines(std::string_view source, const std::vector<Expected>& expected) {
  std::vector<std::string> lines;
  for (const Expected& e : expected) {
    std::size_t start = 0;
    if (!e.range_text.empty()) {
      start = nth_occurrence(source, e.range_text, e.nth);
      if (start == std::string_view::npos) {
        // The missing text becomes a line of its own. A diagnostic line starts with a digit, so
        // this one matches none, and the failed comparison shows which text was wrong.
        lines.push_back("text not in source: " + e.range_text);
        continue;
      }
    }
    lines.push_back(diagnostic_line(source, start, start + e.range_text.size(), e.code, e.message));
  }
  return lines;
}

}  // namespace

analysis::TextSize AnalysedFixture::at(std::string_view marker, int nth) const {
  const std::size_t pos = nth_occurrence(source, marker, nth);
  // EXPECT_NE does not stop the test, so the return below still needs a usable offset and gives 0.
  EXPECT_NE(pos, std::string::npos) << "no occurrence " << nth << " of `" << marker << "`";
  return pos == std::string::npos ? 0 : static_cast<analysis::TextSize>(pos);
}

AnalysedFixture analyse_fixture(std::string source, const HarnessOptions& options) {
  // The parser reads the source here, so the string is moved into the fixture only in the return
  // statement.
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(source));
  // Without a store in the options, a fresh one is built for this call, so such fixtures share no
  // store.
  analysis::StoreRef store = options.store ? options.store : analysis::testing::TestStoreBuilder().build();
  analysis::FileAnalysis file = analysis::pipeline::analyze_file(tree, std::move(store), options.analysis);
  return AnalysedFixture{std::move(source), std::move(tree), std::move(file)};
}

// Fills in just the store; flavors, globals and the other settings keep their defaults.
AnalysedFixture analyse_fixture(std::string source, const analysis::testing::TestStoreBuilder& store) {
  HarnessOptions options;
  options.store = store.build();
  return analyse_fixture(std::move(source), options);
}

std::string diagnostic_line(std::string_view source, std::uint64_t start, std::uint64_t end, std::string_view code,
                            std::string_view message) {
  return line_column(source, start) + "-" + line_column(source, end) + ": [" + std::string(code) + "] " +
         std::string(message);
}

std::vector<std::string> diagnostic_lines(const AnalysedFixture& fixture, const std::vector<Diagnostic>& diagnostics,
                                          const std::vector<std::string_view>& codes) {
  std::vector<std::string> lines;
  for (const Diagnostic& d : diagnostics) {
    // An empty code list lets everything through; otherwise the code has to equal one of the
    // listed ones in full.
    if (!codes.empty() && std::find(codes.begin(), codes.end(), d.code) == codes.end()) continue;
    lines.push_back(diagnostic_line(fixture.source, d.start, d.end, d.code, d.message));
  }
  return lines;
}

// Runs the whole runner and filters its result by code afterwards, so the rules behind other codes
// are not switched off by the filter.
std::vector<std::string> run_fixture(std::string source, const HarnessOptions& options) {
  const AnalysedFixture fixture = analyse_fixture(std::move(source), options);
  return diagnostic_lines(fixture, run_diagnostics(fixture.file, *fixture.tree), options.codes);
}

std::vector<std::string> run_fixture(std::string source, std::string_view code) {
  HarnessOptions options;
  options.codes = {code};
  return run_fixture(std::move(source), options);
}

// Calls the rule directly, without the runner and without a code filter, so whatever the rule adds
// shows up in the lines.
std::vector<std::string> run_rule(const DiagnosticRule& rule, const AnalysedFixture& fixture) {
  std::vector<Diagnostic> out;
  rule.check_file(fixture.file, *fixture.tree, out);
  return diagnostic_lines(fixture, out);
}

std::vector<std::string> run_rule(const DiagnosticRule& rule, std::string source) {
  return run_rule(rule, analyse_fixture(std::move(source)));
}

std::vector<std::string> expect_lines(std::string_view source, const std::vector<ExpectedReport>& expected) {
  std::vector<std::string> lines;
  for (const ExpectedReport& e : expected) {
    const std::size_t found = source.find(e.anchor);
    if (found == std::string_view::npos) {
      lines.push_back("anchor not in source: " + std::string(e.anchor));
      continue;
    }
    const std::size_t start = found + e.skip;
    // With the default length the end falls on the anchor's end: an anchor of 18 bytes with a skip
    // of 4 gives a range of 14 bytes. A given length counts from the skipped start and may reach
    // past the anchor.
    const std::size_t end = start + (e.length == std::string_view::npos ? e.anchor.size() - e.skip : e.length);
    lines.push_back(diagnostic_line(source, start, end, e.code, e.message));
  }
  return lines;
}

void expect_diagnostics(const AnalysedFixture& fixture, const std::vector<Diagnostic>& found,
                        const std::vector<Expected>& expected) {
  // Whole lists are compared, so a missing, extra or reordered diagnostic fails as well as a wrong
  // range or message.
  EXPECT_EQ(diagnostic_lines(fixture, found), expected_lines(fixture.source, expected));
}

}  // namespace orvane::engine::diagnostics::testing
