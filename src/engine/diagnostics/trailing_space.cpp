// One pass over the bytes: a carriage return before the line feed is not part of the line,
// and a line of blanks only is left alone.
#include "engine/diagnostics/trailing_space.hpp"

#include "engine/diagnostics/codes/codes.hpp"

namespace orvane::engine::diagnostics {

void check_line_trailing_space(std::string_view source, std::size_t line_start, std::size_t line_end,
                               std::vector<Diagnostic>& out) {
  if (line_end > line_start && source[line_end - 1] == '\r') --line_end;
  std::size_t i = line_end;
  while (i > line_start && (source[i - 1] == ' ' || source[i - 1] == '\t')) --i;
  if (i == line_start || i == line_end) return;
  push_diagnostic(codes::TRAILING_SPACE, out, "trailing whitespace", i, line_end);
}

void TrailingSpace::check_file(const analysis::FileAnalysis& /*file*/, const syntax::SyntaxTree& tree,
                               std::vector<Diagnostic>& out) const {
  const std::string_view source = tree.source();
  std::size_t start = 0;
  // Line breaks found with the library's byte search: most lines need only their last bytes read.
  for (std::size_t i = source.find('\n'); i != std::string_view::npos; i = source.find('\n', start)) {
    check_line_trailing_space(source, start, i, out);
    start = i + 1;
  }
  if (start < source.size()) check_line_trailing_space(source, start, source.size(), out);
}

const DiagnosticRule& rule_trailing_space() {
  static const TrailingSpace rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
