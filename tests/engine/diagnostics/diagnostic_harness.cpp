// Test harness of the diagnostic rules: fixture analysis and diagnostic lines.
#include "diagnostic_harness.hpp"

#include <algorithm>

#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/diagnostics/run_diagnostics.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::diagnostics::testing {

namespace {

std::string line_column(std::string_view text, std::uint64_t offset) {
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

}  // namespace

analysis::TextSize AnalysedFixture::at(std::string_view marker) const {
  return static_cast<analysis::TextSize>(source.find(marker));
}

AnalysedFixture analyse_fixture(std::string source, const HarnessOptions& options) {
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(source));
  analysis::StoreRef store = options.store ? options.store : analysis::testing::TestStoreBuilder().build();
  analysis::FileAnalysis file = analysis::pipeline::analyze_file(tree, std::move(store), options.analysis);
  return AnalysedFixture{std::move(source), std::move(tree), std::move(file)};
}

std::vector<std::string> diagnostic_lines(const AnalysedFixture& fixture, const std::vector<Diagnostic>& diagnostics,
                                          const std::vector<std::string_view>& codes) {
  std::vector<std::string> lines;
  for (const Diagnostic& d : diagnostics) {
    if (!codes.empty() && std::find(codes.begin(), codes.end(), d.code) == codes.end()) continue;
    lines.push_back(line_column(fixture.source, d.start) + "-" + line_column(fixture.source, d.end) + ": [" +
                    std::string(d.code) + "] " + d.message);
  }
  return lines;
}

std::vector<std::string> run_fixture(std::string source, const HarnessOptions& options) {
  const AnalysedFixture fixture = analyse_fixture(std::move(source), options);
  return diagnostic_lines(fixture, run_diagnostics(fixture.file, *fixture.tree), options.codes);
}

}  // namespace orvane::engine::diagnostics::testing
