// The per-file pipeline as the server sees it: text in, analysis record out.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/annotations/diagnostic_directives.hpp"
#include "engine/diagnostics/codes/diagnostic.hpp"
#include "server/lsp/seams/config_source.hpp"
#include "server/lsp/seams/pre_resolved_globals.hpp"
#include "syntax/tree.hpp"

namespace orvane::server::lsp {

// What one analysis of one text yields; immutable once built and shared.
struct DocumentAnalysis {
  std::shared_ptr<const syntax::SyntaxTree> tree;
  // The rule runner's diagnostics, before configuration and directives filter them.
  std::vector<engine::diagnostics::Diagnostic> diagnostics;
  std::vector<engine::annotations::DiagnosticDirective> directives;
  // Other files whose content this analysis read; a change to one of them makes it stale.
  std::vector<std::string> files_read;
};

class DocumentAnalyzer {
 public:
  virtual ~DocumentAnalyzer() = default;
  // `path` is empty for a document without a file; `config` may be null (nothing loaded
  // yet) and `store` null (the store that knows only `_G`). May throw (a broken
  // invariant); callers run it under a failure guard.
  virtual std::shared_ptr<const DocumentAnalysis> analyze(const std::filesystem::path& path, const std::string& text,
                                                          const ConfigView* config, const StoreRef& store) const = 0;
};

// Parses the text, reads its directives, analyses it with the file's configured settings
// against `store`, and runs the diagnostic rules.
std::shared_ptr<const DocumentAnalyzer> make_pipeline_analyzer();

}  // namespace orvane::server::lsp
