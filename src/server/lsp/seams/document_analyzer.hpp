// The per-file pipeline as the server sees it: text in, analysis record out.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/annotations/diagnostic_directives.hpp"
#include "engine/diagnostics/codes/diagnostic.hpp"
#include "syntax/tree.hpp"

namespace orvane::server::lsp {

// What one analysis of one text yields; immutable once built and shared.
struct DocumentAnalysis {
  std::shared_ptr<const syntax::SyntaxTree> tree;
  // The rule runner's diagnostics (none until the rules exist).
  std::vector<engine::diagnostics::Diagnostic> diagnostics;
  std::vector<engine::annotations::DiagnosticDirective> directives;
  // Other files whose content this analysis read; a change to one of them makes it stale.
  std::vector<std::string> files_read;
};

class DocumentAnalyzer {
 public:
  virtual ~DocumentAnalyzer() = default;
  // May throw (a broken invariant); callers run it under a failure guard.
  virtual std::shared_ptr<const DocumentAnalysis> analyze(const std::filesystem::path& path,
                                                          const std::string& text) const = 0;
};

// Parses the text; its syntax problems and directives are all it reports for now.
std::shared_ptr<const DocumentAnalyzer> make_parsing_analyzer();

}  // namespace orvane::server::lsp
