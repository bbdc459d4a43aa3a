// The server's analysis of one text: parse, directives, the per-file pipeline and the rules.
#include <tbb/task.h>

#include <utility>

#include "engine/analysis/pipeline/file_options.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/annotations/diagnostic_directives.hpp"
#include "engine/diagnostics/run_diagnostics.hpp"
#include "server/lsp/seams/document_analyzer.hpp"
#include "syntax/parser.hpp"
#include "syntax/tree_arrays.hpp"

namespace orvane::server::lsp {
namespace {

namespace pipeline = engine::analysis::pipeline;

class PipelineAnalyzer final : public DocumentAnalyzer {
 public:
  std::shared_ptr<const DocumentAnalysis> analyze(const std::filesystem::path& path, const std::string& text,
                                                  const ConfigView* config, const StoreRef& store) const override {
    auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
    if (tbb::task::current_context() == nullptr) {
      // Workspace passes and batches analyse inside worker-pool tasks; an analysis outside
      // them is of a document the user has open. Its next parse follows an edit, while this
      // tree is still held, so it would meet fresh pages: keep arrays with mapped pages ready.
      syntax::stock_tree_arrays(*tree);
    }
    auto out = std::make_shared<DocumentAnalysis>();
    out->directives = engine::annotations::parse_diagnostic_directives(*tree);
    StoreRef shared = store ? store : empty_store();
    // A text without a file is analysed as the `evaluate` command analyses one: no settings.
    engine::analysis::ir::AnalysisOptions options;
    if (!path.empty()) {
      const auto& settings = config ? config->config_set() : ConfigView::empty_config_set();
      options = pipeline::options_for_file(settings, path, *shared);
    }
    auto analysis = pipeline::analyze_file(tree, std::move(shared), std::move(options));
    out->diagnostics = engine::diagnostics::run_diagnostics(analysis, *tree);
    out->tree = std::move(tree);
    return out;
  }
};

}  // namespace

std::shared_ptr<const DocumentAnalyzer> make_pipeline_analyzer() { return std::make_shared<PipelineAnalyzer>(); }

}  // namespace orvane::server::lsp
