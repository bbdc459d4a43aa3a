// The server's analysis of one text: parse, directives, the per-file pipeline, plug-ins and rules.
#include <tbb/task.h>

#include <utility>

#include "engine/annotations/diagnostic_directives.hpp"
#include "engine/diagnostics/run_diagnostics.hpp"
#include "workspace/analysis/file_analysis.hpp"
#include "server/lsp/plugins_on_file.hpp"
#include "server/lsp/seams/document_analyzer.hpp"
#include "server/lsp/uri.hpp"
#include "syntax/parser.hpp"
#include "syntax/tree_arrays.hpp"

namespace orvane::server::lsp {
namespace {

class PipelineAnalyzer final : public DocumentAnalyzer {
 public:
  std::shared_ptr<const DocumentAnalysis> analyze(const std::filesystem::path& path, const std::string& text,
                                                  const workspace::ConfigView* config, const workspace::StoreRef& store,
                                                  const AnalysisPlugins& plugins) const override {
    return analyze_parsed(path, text, std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text)), config,
                          store, plugins);
  }

  std::shared_ptr<const DocumentAnalysis> analyze_parsed(const std::filesystem::path& path, const std::string& text,
                                                         std::shared_ptr<const syntax::SyntaxTree> tree,
                                                         const workspace::ConfigView* config, const workspace::StoreRef& store,
                                                         const AnalysisPlugins& plugins) const override {
    if (tbb::task::current_context() == nullptr) {
      // Workspace passes and batches analyse inside worker-pool tasks; an analysis outside
      // them is of a document the user has open. Its next parse follows an edit, while this
      // tree is still held, so it would meet fresh pages: keep arrays with mapped pages ready.
      syntax::stock_tree_arrays(*tree);
    }
    auto out = std::make_shared<DocumentAnalysis>();
    out->directives = engine::annotations::parse_diagnostic_directives(*tree);
    const auto& settings = config ? config->config_set() : workspace::ConfigView::empty_config_set();
    auto analysis = workspace::run_file_analysis(path, store, settings, tree);
    analysis.plugin_codes = plugins.codes;
    if (plugins.host != nullptr) {
      const std::string uri = path.empty() ? std::string() : path_to_file_uri(path.string()).value_or(std::string());
      out->plugin_diagnostics = run_plugins_on_file(plugins, settings, analysis, text, uri, path);
    }
    out->diagnostics = engine::diagnostics::run_diagnostics(analysis, *tree);
    out->files_read = workspace::dependency_paths(analysis);
    out->file = std::make_shared<const engine::analysis::FileAnalysis>(std::move(analysis));
    out->tree = std::move(tree);
    return out;
  }
};

}  // namespace

std::shared_ptr<const DocumentAnalyzer> make_pipeline_analyzer() { return std::make_shared<PipelineAnalyzer>(); }

}  // namespace orvane::server::lsp
