// Analysing Lua snippets for the rule tests and comparing their diagnostics.
#include "snippet_analysis.hpp"

#include <gtest/gtest.h>

#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::diagnostics::testing {

namespace {

// Finds a type by lookup alone, trying the resolved table, then a constant's own type, then the
// referenced symbol version. It never follows one expression to another, so the visited set and
// the depth go unused.
class ResolvedTypeDisplay final : public analysis::AnalysisServices {
 public:
  std::optional<core::ValueType> display_type_of_expr(const analysis::AnalysisData& data,
                                                      analysis::ResolvedTypes resolved, analysis::ExprId expr,
                                                      analysis::IdSet<analysis::ExprId>&,
                                                      std::uint32_t) const override {
    // The global test comes first so that a global id's value is never used as an index into this
    // table.
    if (!expr.is_global() && expr.value() < resolved.size() && resolved[expr.value()]) return *resolved[expr.value()];
    if (const auto* constant = data.expr(expr).as<analysis::Expr::Constant>()) return constant->type;
    if (const auto* ref = data.expr(expr).as<analysis::Expr::SymbolRef>()) {
      const auto& versions = data.symbol(ref->symbol).versions;
      if (ref->version < versions.size()) return versions[ref->version].resolved;
    }
    return std::nullopt;
  }
};

}  // namespace

// Counts from zero, and matches may overlap because each search starts one past the last hit. A
// missing text records a failure and returns 0, so the calling test carries on.
std::uint64_t AnalysedSnippet::at(std::string_view text, int nth) const {
  std::size_t pos = source.find(text);
  // The npos check also stops a wrap-around: npos + 1 is 0, which would restart the search at the
  // beginning.
  for (int i = 0; i < nth && pos != std::string::npos; ++i) pos = source.find(text, pos + 1);
  EXPECT_NE(pos, std::string::npos) << "no occurrence " << nth << " of `" << text << "`";
  return pos == std::string::npos ? 0 : pos;
}

AnalysedSnippet analyse_snippet(const std::string& source, core::FlavorSet flavors) {
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(source));
  analysis::FileAnalysis file =
      analysis::pipeline::analyze_file(tree, analysis::testing::TestStoreBuilder().build(), {});
  // Services and flavors are set once the analysis has finished, so they affect only what reads
  // the file afterwards.
  file.services = std::make_shared<const ResolvedTypeDisplay>();
  file.file_flavors = flavors;
  return AnalysedSnippet{tree, std::move(file), source};
}

void expect_diagnostics(const AnalysedSnippet& a, const std::vector<Diagnostic>& found,
                        const std::vector<Expected>& expected) {
  // A size mismatch ends this function here, which keeps expected[i] in range below. The listing
  // is built only on failure.
  ASSERT_EQ(found.size(), expected.size()) << [&] {
    std::string listed;
    for (const Diagnostic& d : found)
      listed += std::to_string(d.start) + "-" + std::to_string(d.end) + " [" + std::string(d.code) + "] " +
                d.message + "\n";
    return listed;
  }();
  for (std::size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE("diagnostic " + std::to_string(i));
    EXPECT_EQ(found[i].code, expected[i].code);
    EXPECT_EQ(found[i].message, expected[i].message);
    // An empty range text stands for the range 0 to 0, without any search.
    const std::uint64_t start = expected[i].range_text.empty() ? 0 : a.at(expected[i].range_text, expected[i].nth);
    EXPECT_EQ(found[i].start, start);
    EXPECT_EQ(found[i].end, start + expected[i].range_text.size());
  }
}

}  // namespace orvane::engine::diagnostics::testing
