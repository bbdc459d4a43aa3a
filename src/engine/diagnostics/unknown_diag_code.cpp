// Checks the code lists of `---@diagnostic` comments against the known codes.
#include "engine/diagnostics/unknown_diag_code.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "engine/annotations/diagnostic_directives.hpp"
#include "engine/annotations/text_scan.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/shared_comment_list.hpp"
#include "engine/diagnostics/shared_diagnostic_markers.hpp"

namespace orvane::engine::diagnostics {

namespace {

namespace text = annotations::text;

// Compared as whole words, and only when the ':' is missing.
constexpr std::array<std::string_view, 4> DIRECTIVE_KINDS = {"enable", "disable", "disable-line",
                                                             "disable-next-line"};

}  // namespace

void UnknownDiagCode::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                 std::vector<Diagnostic>& out) const {
  const std::vector<std::string_view> known = known_diagnostic_codes();
  // A code is known if it is built in or listed among the file's plugin codes; both lists are
  // matched exactly, including case.
  auto is_known = [&](std::string_view code) {
    return std::find(known.begin(), known.end(), code) != known.end() ||
           std::find(file.plugin_codes.begin(), file.plugin_codes.end(), code) != file.plugin_codes.end();
  };
  const std::string_view source = tree.source();
  const std::shared_ptr<const CommentList> comments = comments_in_order(tree);
  const std::shared_ptr<const CommentMarkers> markers = diagnostic_markers(tree);
  for (std::size_t i = 0; i < comments->comments.size(); ++i) {
    const ListedComment& token = comments->comments[i];
    const std::string_view comment = source.substr(token.start, token.end - token.start);
    // Markers run parallel to the comment list, so the same index must be used for both.
    const std::optional<annotations::DiagnosticMarker>& marker = (*markers)[i];
    if (!marker) continue;
    const std::string_view directive = marker->rest;
    // Turns a piece of the comment into a file offset by pointer distance. The piece must be a
    // view into this comment's own bytes; a copied string would give a meaningless offset.
    auto offset_of = [&](std::string_view part) {
      return token.start + static_cast<std::size_t>(part.data() - comment.data());
    };
    const std::size_t colon = directive.find(':');
    if (colon == std::string_view::npos) {
      const std::string_view word = text::first_word(directive);
      // Without a ':' only a real directive word is reported; other text after the marker is left
      // alone.
      if (std::find(DIRECTIVE_KINDS.begin(), DIRECTIVE_KINDS.end(), word) == DIRECTIVE_KINDS.end()) continue;
      // The byte where the ':' belongs; a directive at the very end of the file stops at the text's end.
      const std::size_t start = offset_of(word) + word.size();
      // For "---@diagnostic disable" starting at byte 100, the word starts at 115 and is 7 long,
      // so the range is 122 to 123, or empty at 122 if the file ends there.
      push_diagnostic(codes::MALFORMED_ANNOTATION, out, "Missing ':' after @diagnostic " + std::string(word), start,
                      std::min(start + 1, source.size()));
      continue;
    }
    // Each unknown code gets its own diagnostic over just that code, so one bad entry does not
    // hide the others.
    for (const std::string_view code : annotations::directive_codes(directive.substr(colon + 1))) {
      if (is_known(code)) continue;
      push_diagnostic(codes::UNKNOWN_DIAG_CODE, out, "unknown diagnostic code '" + std::string(code) + "'",
                      offset_of(code), offset_of(code) + code.size());
    }
  }
}

const DiagnosticRule& rule_unknown_diag_code() {
  // Built on the first call and shared by later ones, so the returned reference stays valid
  // between checks.
  static const UnknownDiagCode rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
