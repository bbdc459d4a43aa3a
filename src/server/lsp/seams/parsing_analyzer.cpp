// The analysis the server runs until the per-file pipeline exists: parse, then read the directives.
#include "engine/annotations/diagnostic_directives.hpp"
#include "server/lsp/seams/document_analyzer.hpp"
#include "syntax/parser.hpp"

namespace orvane::server::lsp {
namespace {

class ParsingAnalyzer final : public DocumentAnalyzer {
 public:
  std::shared_ptr<const DocumentAnalysis> analyze(const std::filesystem::path&,
                                                  const std::string& text) const override {
    auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
    auto out = std::make_shared<DocumentAnalysis>();
    out->directives = engine::annotations::parse_diagnostic_directives(*tree);
    out->tree = std::move(tree);
    return out;
  }
};

}  // namespace

std::shared_ptr<const DocumentAnalyzer> make_parsing_analyzer() { return std::make_shared<ParsingAnalyzer>(); }

}  // namespace orvane::server::lsp
