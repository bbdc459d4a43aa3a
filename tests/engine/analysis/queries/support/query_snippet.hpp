// A Lua snippet with cursor markers analysed through the one engine entry, against an
// empty store or the game-API store the build packs: the fixture of the query tests.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/ir/analysis_options.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::testing {

struct QuerySnippet {
  std::shared_ptr<const syntax::SyntaxTree> tree;
  FileAnalysis file;
  std::vector<TextSize> marks;  // the "<|>" markers' offsets in the text without them
  TextSize offset = 0;          // the first marker's offset; 0 without one
};

// An empty store (no stubs).
StoreRef empty_store();
// The shared annotation set packed by the build, loaded once per test process. A build
// without the packed stubs fails the calling test.
StoreRef annotation_store();

QuerySnippet analyze_snippet(std::string_view marked, StoreRef store, ir::AnalysisOptions options = {});
inline QuerySnippet analyze_snippet(std::string_view marked) { return analyze_snippet(marked, empty_store()); }

}  // namespace orvane::engine::analysis::testing
