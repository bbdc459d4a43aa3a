// One pass over the bytes: a carriage return before the line feed is not part of the line,
// and a line of blanks only is left alone.
#include "engine/diagnostics/trailing_space.hpp"

#include <cstring>

#include "engine/diagnostics/code_table.hpp"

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
  const char* const text = source.data();
  const std::size_t size = source.size();
  // Line breaks found with the library's byte search. A line is checked only when the byte
  // before its break (and a carriage return there) is a blank: most lines end otherwise.
  for (std::size_t start = 0; start < size;) {
    const void* const found = std::memchr(text + start, '\n', size - start);
    const std::size_t end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text) : size;
    std::size_t last = end;
    if (last > start && text[last - 1] == '\r') --last;
    if (last > start && (text[last - 1] == ' ' || text[last - 1] == '\t'))
      check_line_trailing_space(source, start, end, out);
    if (!found) break;
    start = end + 1;
  }
}

const DiagnosticRule& rule_trailing_space() {
  static const TrailingSpace rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
