// The per-file pipeline as the server sees it: text in, analysis record out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/annotations/diagnostic_directives.hpp"

namespace orvane::server::lsp {

struct SyntaxProblem {
  std::string message;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  // 1 for the parser's nesting and length limit notices.
  std::uint8_t not_analyzed = 0;
};

// What one analysis of one text yields; immutable once built and shared.
struct DocumentAnalysis {
  std::vector<SyntaxProblem> syntax_problems;
  std::vector<engine::annotations::DiagnosticDirective> directives;
  // The parser's tree and the later analysis stages hang here.
  std::shared_ptr<const void> tree;
};

class DocumentAnalyzer {
 public:
  virtual ~DocumentAnalyzer() = default;
  // May throw (a broken invariant); callers run it under a failure guard.
  virtual std::shared_ptr<const DocumentAnalysis> analyze(const std::filesystem::path& path,
                                                          const std::string& text) const = 0;
};

// Parses the text; syntax problems and directives are all it reports for now.
std::shared_ptr<const DocumentAnalyzer> make_parsing_analyzer();

}  // namespace orvane::server::lsp
