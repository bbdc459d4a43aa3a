// Test harness of the diagnostic rules: a Lua fixture through the real pipeline and the
// runner, its diagnostics written as "L:C-L:C: [code] message" lines.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/ir/analysis_options.hpp"
#include "engine/diagnostics/codes/diagnostic.hpp"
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

  // Byte offset of the first occurrence of a marker text in the source.
  analysis::TextSize at(std::string_view marker) const;
};

AnalysedFixture analyse_fixture(std::string source, const HarnessOptions& options = {});

// Diagnostics as lines with 1-based lines and byte columns, in the given order.
std::vector<std::string> diagnostic_lines(const AnalysedFixture& fixture, const std::vector<Diagnostic>& diagnostics,
                                          const std::vector<std::string_view>& codes = {});

// The fixture's diagnostics from the production runner, as lines.
std::vector<std::string> run_fixture(std::string source, const HarnessOptions& options = {});

}  // namespace orvane::engine::diagnostics::testing
