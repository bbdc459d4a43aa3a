// Runs one rule over a Lua snippet analysed by the real pipeline and renders its
// diagnostics as "[code] message @start-end" for table comparisons.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/diagnostics/diagnostic_rule.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::diagnostics::testing {

struct Analysed {
  std::shared_ptr<const syntax::SyntaxTree> tree;
  analysis::FileAnalysis file;
};

inline Analysed analyse(const std::string& source,
                        const analysis::testing::TestStoreBuilder& store = analysis::testing::TestStoreBuilder()) {
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(source));
  analysis::FileAnalysis file = analysis::pipeline::analyze_file(tree, store.build(), {});
  return Analysed{tree, std::move(file)};
}

inline std::string render(const Diagnostic& d) {
  return "[" + std::string(d.code) + "] " + d.message + " @" + std::to_string(d.start) + "-" + std::to_string(d.end);
}

inline std::vector<std::string> run_rule(const DiagnosticRule& rule, const Analysed& a) {
  std::vector<Diagnostic> out;
  rule.check_file(a.file, *a.tree, out);
  std::vector<std::string> lines;
  for (const Diagnostic& d : out) lines.push_back(render(d));
  return lines;
}

inline std::vector<std::string> run_rule(const DiagnosticRule& rule, const std::string& source) {
  return run_rule(rule, analyse(source));
}

// One expected diagnostic: its range is `anchor`'s first occurrence in the source,
// moved `skip` bytes on and `length` bytes long (default: the rest of the anchor).
struct ExpectedReport {
  std::string_view code;
  std::string message;
  std::string_view anchor;
  std::size_t skip = 0;
  std::size_t length = std::string_view::npos;
};

inline std::string expect_line(const std::string& source, const ExpectedReport& e) {
  const std::size_t found = source.find(e.anchor);
  if (found == std::string::npos) return "anchor not in source: " + std::string(e.anchor);
  const std::size_t start = found + e.skip;
  const std::size_t end = start + (e.length == std::string_view::npos ? e.anchor.size() - e.skip : e.length);
  return "[" + std::string(e.code) + "] " + e.message + " @" + std::to_string(start) + "-" + std::to_string(end);
}

inline std::vector<std::string> expect_lines(const std::string& source, const std::vector<ExpectedReport>& expected) {
  std::vector<std::string> lines;
  for (const ExpectedReport& e : expected) lines.push_back(expect_line(source, e));
  return lines;
}

}  // namespace orvane::engine::diagnostics::testing
