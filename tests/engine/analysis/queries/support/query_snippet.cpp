// Snippet analysis for the query tests.
#include "engine/analysis/queries/support/query_snippet.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/pre_globals/blob/stub_loader.hpp"
#include "support/markers.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::testing {

StoreRef empty_store() {
  // Built on the first call and shared by later ones, so the tests of a process use one empty
  // store.
  static const StoreRef store = TestStoreBuilder().build();
  return store;
}

StoreRef annotation_store() {
  // The load runs once and its outcome is kept, failure included. The check stands outside the
  // initialiser so that each test calling this reports missing stubs, not just the first.
  static const StoreRef store = [] {
    auto loaded = pre_globals::blob::load_stubs_timed_from(std::filesystem::path(ORVANE_PACKED_STUBS_DIR));
    return loaded.ok() ? loaded.value().globals : StoreRef{};
  }();
  EXPECT_TRUE(store) << "the packed stubs are missing from " << ORVANE_PACKED_STUBS_DIR;
  // Falls back to the empty store, so the caller can go on with a usable reference after the
  // reported failure.
  return store ? store : empty_store();
}

QuerySnippet analyze_snippet(std::string_view marked, StoreRef store, ir::AnalysisOptions options) {
  test::MarkedText text = test::extract_markers(marked);
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text.text));
  // The snippet and the analysis share one tree, so queries see the tree that was analysed.
  QuerySnippet out{tree, pipeline::analyze_file(tree, std::move(store), std::move(options)), {}, 0};
  for (const std::uint32_t mark : text.marks) out.marks.push_back(static_cast<TextSize>(mark));
  if (!out.marks.empty()) out.offset = out.marks.front();
  return out;
}

}  // namespace orvane::engine::analysis::testing
