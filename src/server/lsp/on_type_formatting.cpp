// Works on lines only, never on a tree: it must answer while the document is mid-edit.
#include "server/lsp/on_type_formatting.hpp"

#include <string>

#include "server/lsp/positions.hpp"
#include "server/lsp/utf8_text.hpp"

namespace orvane::server::lsp {

namespace {

// Decides from plain lines whether the line just entered opens a block that still lacks its
// closer, and returns the one edit that inserts it. on_type_formatting strips the comment from
// that line, picks `end` or `until` from its keywords, then scans the lines below for an existing
// closer. The scanners step over string literals and long brackets through skip_string_literal, so
// keywords and brackets inside them don't count. Each line is scanned on its own, with no state
// carried over from a string opened on an earlier line.
bool is_ident_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim_end(std::string_view s) {
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view trim_start(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  return s;
}

// The level of a long bracket opening at `at` ("[", "=" signs, "["), or none.
std::optional<std::size_t> long_bracket_level(std::string_view text, std::size_t at) {
  if (at >= text.size() || text[at] != '[') return std::nullopt;
  std::size_t i = at + 1;
  while (i < text.size() && text[i] == '=') ++i;
  // For "[==[" `i` stops at 3, which gives level 2; "[[" gives level 0.
  if (i < text.size() && text[i] == '[') return i - at - 1;
  return std::nullopt;
}

// The line without its comment: cut at the first "--" outside strings and long brackets.
std::string_view code_of(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == '"' || c == '\'' || long_bracket_level(line, i)) {
      // An unclosed literal runs to the line's end, so a "--" inside it cuts nothing.
      i = skip_string_literal(line, i, line.size());
      continue;
    }
    if (c == '-' && i + 1 < line.size() && line[i + 1] == '-') return line.substr(0, i);
    ++i;
  }
  return line;
}

bool ends_with_word(std::string_view code, std::string_view word) {
  if (!code.ends_with(word)) return false;
  // The character before the word must not continue an identifier: "undo" does not end with the
  // word "do".
  return code.size() == word.size() || !is_ident_char(code[code.size() - word.size() - 1]);
}

bool begins_with_word(std::string_view code, std::string_view word) {
  if (!code.starts_with(word)) return false;
  return code.size() == word.size() || !is_ident_char(code[word.size()]);
}

bool is_else_or_elseif(std::string_view bare) {
  return bare == "else" || (bare.size() > 6 && (bare.starts_with("elseif ") || bare.starts_with("elseif\t")));
}

bool opens_block(std::string_view code) {
  // `repeat` must be the whole text, so callers pass the line trimmed on both sides.
  return ends_with_word(code, "then") || ends_with_word(code, "do") || code == "repeat" ||
         contains_function_keyword(code);
}

// Opening minus closing brackets, strings and long brackets skipped.
int bracket_balance(std::string_view code) {
  // "foo(function()" gives 1: two opening brackets and one closing.
  int balance = 0;
  std::size_t i = 0;
  while (i < code.size()) {
    const char c = code[i];
    if (c == '"' || c == '\'' || long_bracket_level(code, i)) {
      i = skip_string_literal(code, i, code.size());
      continue;
    }
    if (c == '(' || c == '{' || c == '[') ++balance;
    if (c == ')' || c == ']' || c == '}') --balance;
    ++i;
  }
  return balance;
}

std::vector<std::string_view> formatting_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // A final newline adds no empty last line: "a\n" gives one line, "a\n\n" two. The cursor may
  // therefore stand on a line that is not in the list.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::uint32_t line_width(std::string_view line, bool utf8) {
  return static_cast<std::uint32_t>(utf8 ? line.size() : utf16_length(line, 0, line.size()));
}

}  // namespace

std::size_t skip_string_literal(std::string_view text, std::size_t start, std::size_t limit) {
  limit = std::min(limit, text.size());
  if (start >= limit) return limit;
  const char open = text[start];
  if (open == '"' || open == '\'') {
    for (std::size_t i = start + 1; i < limit; ++i) {
      if (text[i] == '\\') {
        // Skips the escaped character too, so \" does not close the string.
        ++i;
      } else if (text[i] == open) {
        return i + 1;
      }
    }
    return limit;
  }
  const std::optional<std::size_t> level = long_bracket_level(text, start);
  if (!level) return start;
  const std::string close = "]" + std::string(*level, '=') + "]";
  // The search starts after the opening bracket, whose length is the level plus 2. In "[==[a]==]"
  // the body starts at 4, the closer is found at 5, and the result is 9.
  const std::size_t body = start + *level + 2;
  const std::size_t at = body <= limit ? text.substr(0, limit).find(close, body) : std::string_view::npos;
  return at == std::string_view::npos ? limit : at + close.size();
}

bool contains_function_keyword(std::string_view code) {
  std::size_t i = 0;
  while (i < code.size()) {
    const char c = code[i];
    if (c == '"' || c == '\'' || long_bracket_level(code, i)) {
      i = skip_string_literal(code, i, code.size());
      continue;
    }
    // Both sides are checked, so neither "myfunction" nor "functions" counts.
    if (c == 'f' && (i == 0 || !is_ident_char(code[i - 1])) && begins_with_word(code.substr(i), "function"))
      return true;
    ++i;
  }
  return false;
}

std::string_view leading_indent(std::string_view line) {
  std::size_t n = 0;
  while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) ++n;
  return line.substr(0, n);
}

std::optional<std::vector<TextEdit>> on_type_formatting(std::string_view text, std::uint32_t line,
                                                        std::uint32_t /*character*/, bool utf8) {
  const std::vector<std::string_view> lines = formatting_lines(text);
  if (line == 0 || line - 1 >= lines.size()) return std::nullopt;
  const std::string_view entered = lines[line - 1];
  const std::string_view code = trim_end(code_of(entered));
  const std::string_view bare = trim_start(code);
  // A line that already ends its block needs nothing, and `else` or `elseif` continues a block
  // whose closer belongs to the line that opened it.
  if (code.empty() || ends_with_end_keyword(code, code.size()) || is_else_or_elseif(bare)) return std::nullopt;

  std::string_view keyword;
  if (ends_with_word(code, "then") || ends_with_word(code, "do")) {
    keyword = "end";
  } else if (bare == "repeat") {
    keyword = "until";
  } else if (contains_function_keyword(code)) {
    keyword = "end";
  } else {
    return std::nullopt;
  }

  const std::string_view indent = leading_indent(entered);
  // The entered line counts as one open block. A closer that brings the depth to zero belongs to
  // it, so nothing is inserted.
  int depth = 1;
  for (std::size_t i = line; i < lines.size(); ++i) {
    const std::string_view below = trim_start(trim_end(code_of(lines[i])));
    // Lines indented less than the entered one belong to an outer block, so an outer `end` is not
    // mistaken for this block's closer.
    if (below.empty() || leading_indent(lines[i]).size() < indent.size()) continue;
    if (begins_with_word(below, "end") || begins_with_word(below, "until")) {
      if (--depth == 0) return std::nullopt;
    } else if (opens_block(below) && !is_else_or_elseif(below) && !ends_with_end_keyword(below, below.size())) {
      // A block opened below needs a closer of its own first. `elseif ... then` opens no new
      // block, and one that ends on its own line leaves the depth unchanged.
      ++depth;
    }
  }

  const std::string inserted = std::string(indent) + std::string(keyword);
  const bool cursor_exists = line < lines.size();
  const std::string_view cursor = cursor_exists ? lines[line] : std::string_view{};
  const std::string_view cursor_rest = trim_start(cursor);
  // Enter was pressed inside a bracket pair, as in "foo(function()" with ")" now on the cursor
  // line. The rest of that line is replaced by a newline, the indent and "end)", which leaves the
  // cursor line blank and joins the bracket to the closer.
  if (keyword == "end" && bracket_balance(code) > 0 && !cursor_rest.empty() &&
      (cursor_rest.front() == ')' || cursor_rest.front() == ']' || cursor_rest.front() == '}')) {
    const auto from = static_cast<std::uint32_t>(cursor.size() - cursor_rest.size());
    const Range range{{line, from}, {line, line_width(cursor, utf8)}};
    return std::vector<TextEdit>{{range, "\n" + inserted + std::string(trim_end(cursor_rest))}};
  }
  // With a line below the cursor, the closer goes in at that line's start and pushes it down.
  if (line + 1 < lines.size()) {
    const Position at{line + 1, 0};
    return std::vector<TextEdit>{{{at, at}, inserted + "\n"}};
  }
  // On the last line the newline comes first instead. If the cursor line is not in the list it is
  // empty, so column 0 is its end.
  const Position at{line, cursor_exists ? line_width(cursor, utf8) : 0};
  return std::vector<TextEdit>{{{at, at}, "\n" + inserted}};
}

}  // namespace orvane::server::lsp
