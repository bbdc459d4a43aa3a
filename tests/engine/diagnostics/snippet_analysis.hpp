// A Lua snippet analysed through the real pipeline, and the checks the rule tests share:
// each expected diagnostic is a code, a message and the source text it covers.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/flavor.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/diagnostics/codes/diagnostic.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics::testing {

struct AnalysedSnippet {
  std::shared_ptr<const syntax::SyntaxTree> tree;
  analysis::FileAnalysis file;
  std::string source;

  // The offset of the `nth` occurrence (from 0) of `text`; fails the test when absent.
  std::uint64_t at(std::string_view text, int nth = 0) const;
};

// Type display is not built into this layer: the stand-in shows the resolved type, a
// constant's type or the type of a reference's version.
AnalysedSnippet analyse_snippet(const std::string& source, core::FlavorSet flavors = core::FlavorSet());

struct Expected {
  std::string_view code;
  std::string message;
  // The reported range is the `nth` occurrence of this text; empty: the range 0..0.
  std::string range_text;
  int nth = 0;
};

// Compares in order: code, message and range of each diagnostic.
void expect_diagnostics(const AnalysedSnippet& a, const std::vector<Diagnostic>& found,
                        const std::vector<Expected>& expected);

}  // namespace orvane::engine::diagnostics::testing
