// The per-file pipeline as the server sees it: text in, analysis record out.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/annotations/diagnostic_directives.hpp"
#include "engine/diagnostic_codes/diagnostic.hpp"
#include "server/lsp/protocol_diagnostics.hpp"
#include "workspace/config/config_source.hpp"
#include "server/lsp/seams/plugin_host.hpp"
#include "syntax/tree.hpp"
#include "workspace/globals/pre_resolved_globals.hpp"

namespace orvane::server::lsp {

// What one analysis of one text yields; immutable once built and shared.
struct DocumentAnalysis {
  std::shared_ptr<const syntax::SyntaxTree> tree;
  // The finished analysis; it holds the workspace globals it was made against.
  std::shared_ptr<const engine::analysis::FileAnalysis> file;
  // The rule runner's diagnostics, before configuration and directives filter them.
  std::vector<engine::diagnostic_codes::Diagnostic> diagnostics;
  // The plug-ins' reports; only analyses on the main loop run plug-ins.
  std::vector<PluginDiagnostic> plugin_diagnostics;
  std::vector<engine::annotations::DiagnosticDirective> directives;
  // Other files whose content this analysis read, each once in byte order; a change to one
  // of them makes it stale.
  std::vector<std::string> files_read;
};

class DocumentAnalyzer {
 public:
  virtual ~DocumentAnalyzer() = default;
  // `path` is empty for a document without a file; `config` may be null (nothing loaded
  // yet) and `store` null (the store that knows only `_G`). The caller hands in what it
  // holds (the main loop its state, other threads their snapshot); the analyzer reads
  // nothing else. May throw (a broken invariant); callers run it under a failure guard.
  virtual std::shared_ptr<const DocumentAnalysis> analyze(const std::filesystem::path& path, const std::string& text,
                                                          const workspace::ConfigView* config, const workspace::StoreRef& store,
                                                          const AnalysisPlugins& plugins) const = 0;
  // The same for a text the caller has parsed already into `tree`: the main loop folds an
  // open document's declarations into the index before it analyses the document. The
  // default parses again.
  virtual std::shared_ptr<const DocumentAnalysis> analyze_parsed(const std::filesystem::path& path,
                                                                 const std::string& text,
                                                                 std::shared_ptr<const syntax::SyntaxTree> tree,
                                                                 const workspace::ConfigView* config, const workspace::StoreRef& store,
                                                                 const AnalysisPlugins& plugins) const {
    (void)tree;
    return analyze(path, text, config, store, plugins);
  }
};

// Parses the text, reads its directives, analyses it with the file's configured settings
// against `store`, runs the plug-ins and the diagnostic rules.
std::shared_ptr<const DocumentAnalyzer> make_pipeline_analyzer();

}  // namespace orvane::server::lsp
