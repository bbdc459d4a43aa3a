// Stand-in analysis until the parser lands: lexical problems, unbalanced blocks and directives.
#include <vector>

#include "engine/annotations/diagnostic_directives.hpp"
#include "server/lsp/seams/document_analyzer.hpp"
#include "syntax/lexer.hpp"

namespace orvane::server::lsp {
namespace {

using syntax::LexStatus;
using syntax::SyntaxKind;

std::string lex_problem(LexStatus status) {
  switch (status) {
    case LexStatus::MalformedNumber: return "malformed number";
    case LexStatus::UnterminatedString: return "unfinished string";
    case LexStatus::UnterminatedComment: return "unfinished long comment";
    case LexStatus::EscapeTooLarge: return "escape sequence too large";
    case LexStatus::NestedLongBracket: return "nesting of [[...]] is deprecated";
    case LexStatus::NonAscii: return "unexpected symbol";
    default: return "";
  }
}

class ParsingAnalyzer final : public DocumentAnalyzer {
 public:
  std::shared_ptr<const DocumentAnalysis> analyze(const std::filesystem::path&, const std::string& text) const override {
    auto out = std::make_shared<DocumentAnalysis>();
    std::vector<syntax::TextRange> comments;
    struct Open {
      std::string_view keyword;
      syntax::TextRange range;
    };
    std::vector<Open> blocks;
    syntax::Lexer lexer(text);
    while (true) {
      auto token = lexer.next_token();
      if (token.status == LexStatus::EndOfInput || token.start >= text.size()) break;
      if (token.status != LexStatus::Complete) {
        out->syntax_problems.push_back({lex_problem(token.status), token.start, token.end, 0});
      }
      if (token.kind == SyntaxKind::Comment) {
        comments.push_back({token.start, token.end});
        continue;
      }
      std::string_view word(text.data() + token.start, token.end - token.start);
      syntax::TextRange range{token.start, token.end};
      if (word == "function" || word == "do" || word == "if" || word == "repeat") {
        blocks.push_back({word, range});
      } else if (word == "end" || word == "until") {
        bool matches = !blocks.empty() && ((word == "until") == (blocks.back().keyword == "repeat"));
        if (!matches) {
          out->syntax_problems.push_back({"unexpected `" + std::string(word) + "`", token.start, token.end, 0});
        } else {
          blocks.pop_back();
        }
      }
      if (token.end <= token.start) break;
    }
    for (const auto& b : blocks) {
      std::string closer = b.keyword == "repeat" ? "until" : "end";
      out->syntax_problems.push_back({"`" + std::string(b.keyword) + "` is not closed, expected `" + closer + "`",
                                      b.range.start, b.range.end, 0});
    }
    out->directives = engine::annotations::parse_directives_in_comments(text, comments);
    return out;
  }
};

}  // namespace

std::shared_ptr<const DocumentAnalyzer> make_parsing_analyzer() { return std::make_shared<ParsingAnalyzer>(); }

}  // namespace orvane::server::lsp
