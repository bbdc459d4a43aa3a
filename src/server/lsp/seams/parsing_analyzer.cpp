// The analysis the server runs until the per-file pipeline exists: parse, then read the directives.
#include <tbb/task.h>

#include "engine/annotations/diagnostic_directives.hpp"
#include "server/lsp/seams/document_analyzer.hpp"
#include "syntax/parser.hpp"
#include "syntax/tree_arrays.hpp"

namespace orvane::server::lsp {
namespace {

class ParsingAnalyzer final : public DocumentAnalyzer {
 public:
  std::shared_ptr<const DocumentAnalysis> analyze(const std::filesystem::path&,
                                                  const std::string& text) const override {
    auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
    if (tbb::task::current_context() == nullptr) {
      // Workspace passes and batches analyse inside worker-pool tasks; an analysis outside
      // them is of a document the user has open. Its next parse follows an edit, while this
      // tree is still held, so it would meet fresh pages: keep arrays with mapped pages ready.
      syntax::stock_tree_arrays(*tree);
    }
    auto out = std::make_shared<DocumentAnalysis>();
    out->directives = engine::annotations::parse_diagnostic_directives(*tree);
    out->tree = std::move(tree);
    return out;
  }
};

}  // namespace

std::shared_ptr<const DocumentAnalyzer> make_parsing_analyzer() { return std::make_shared<ParsingAnalyzer>(); }

}  // namespace orvane::server::lsp
