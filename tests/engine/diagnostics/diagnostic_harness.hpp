// Test harness of the diagnostic rules: a Lua fixture through the real pipeline and the
// runner, its diagnostics written as "L:C-L:C: [code] message" lines, and the expected
// lines built from texts of the fixture.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/ir/analysis_options.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/diagnostic_rule.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics::testing {

struct HarnessOptions {
  // Only diagnostics of these codes are written; empty: every code.
  std::vector<std::string_view> codes;
  // The file's settings (flavors, configured globals, ...).
  analysis::ir::AnalysisOptions analysis;
  // The shared store; none: an empty one from the test store builder.
  analysis::StoreRef store;
};

struct AnalysedFixture {
  std::string source;
  std::shared_ptr<const syntax::SyntaxTree> tree;
  analysis::FileAnalysis file;

  // Byte offset of the `nth` occurrence (from 0) of a text in the source; fails the test
  // when there is none.
  analysis::TextSize at(std::string_view marker, int nth = 0) const;
};

AnalysedFixture analyse_fixture(std::string source, const HarnessOptions& options = {});
AnalysedFixture analyse_fixture(std::string source, const analysis::testing::TestStoreBuilder& store);

// One diagnostic as a line, with 1-based lines and byte columns.
std::string diagnostic_line(std::string_view source, std::uint64_t start, std::uint64_t end, std::string_view code,
                            std::string_view message);

// Diagnostics as lines, in the given order.
std::vector<std::string> diagnostic_lines(const AnalysedFixture& fixture, const std::vector<Diagnostic>& diagnostics,
                                          const std::vector<std::string_view>& codes = {});

// The fixture's diagnostics from the production runner, as lines.
std::vector<std::string> run_fixture(std::string source, const HarnessOptions& options = {});
// The same, only the diagnostics of one code.
std::vector<std::string> run_fixture(std::string source, std::string_view code);

// One file rule's pass over a fixture, as lines.
std::vector<std::string> run_rule(const DiagnosticRule& rule, const AnalysedFixture& fixture);
std::vector<std::string> run_rule(const DiagnosticRule& rule, std::string source);

// An expected diagnostic whose range is the `nth` occurrence (from 0) of a text; an empty
// text stands for the range 0..0.
struct Expected {
  std::string_view code;
  std::string message;
  std::string range_text;
  int nth = 0;
};

// An expected diagnostic whose range starts `skip` bytes into the first occurrence of
// `anchor` and is `length` bytes long (default: the rest of the anchor).
struct ExpectedReport {
  std::string_view code;
  std::string message;
  std::string_view anchor;
  std::size_t skip = 0;
  std::size_t length = std::string_view::npos;
};

std::vector<std::string> expect_lines(std::string_view source, const std::vector<ExpectedReport>& expected);

// Compares the found diagnostics with the expected ones, in order.
void expect_diagnostics(const AnalysedFixture& fixture, const std::vector<Diagnostic>& found,
                        const std::vector<Expected>& expected);

}  // namespace orvane::engine::diagnostics::testing
