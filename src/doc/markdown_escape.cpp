// Escaping text for table cells.
#include "doc/markdown_escape.hpp"

namespace orvane::doc {

// Each pass handles single bytes, so multi-byte characters pass through whole; escape_code_cell
// escapes pipes first, then swaps backticks, turning "a`|b" into "a'\|b".
std::string escape_cell_text(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    if (c == '|') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::string escape_code_cell(std::string_view text) {
  std::string escaped = escape_cell_text(text);
  for (char& c : escaped) {
    if (c == '`') c = '\'';
  }
  return escaped;
}

}  // namespace orvane::doc
