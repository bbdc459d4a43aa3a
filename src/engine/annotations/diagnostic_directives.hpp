// `---@diagnostic` comments: the record, the parser that collects a file's directives, and
// the test whether they silence a code on a line (the server and the commands share it).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/text_range.hpp"

namespace orvane::syntax {
class SyntaxTree;
}

namespace orvane::engine::annotations {

inline constexpr std::uint8_t DIRECTIVE_DISABLE = 0;
inline constexpr std::uint8_t DIRECTIVE_ENABLE = 1;
inline constexpr std::uint8_t DIRECTIVE_DISABLE_LINE = 2;
inline constexpr std::uint8_t DIRECTIVE_DISABLE_NEXT_LINE = 3;

struct DiagnosticDirective {
  // Empty: every code.
  std::vector<std::string> codes;
  // 0-based line of the marker.
  std::uint32_t line = 0;
  std::uint8_t kind = DIRECTIVE_DISABLE;

  bool operator==(const DiagnosticDirective&) const = default;
};

struct DiagnosticMarker {
  // Byte position of the marker's first hyphen within the comment text.
  std::size_t position = 0;
  // Everything after "@diagnostic".
  std::string_view rest;
};

// First "---" (optionally one space) "@diagnostic" in a comment text.
std::optional<DiagnosticMarker> find_diagnostic_marker(std::string_view comment_text);

// The codes of a directive's code list (the text after its ':'), as views into it: pieces
// between commas, each its first word; a `--` and what follows is a comment on the line.
std::vector<std::string_view> directive_codes(std::string_view code_list);

// Keyword and codes of one comment; nothing when the comment is no directive.
// The line is left 0 for the caller to fill.
std::optional<DiagnosticDirective> parse_directive_comment(std::string_view comment_text);

// Directives of the comments whose byte ranges into `source` are given, in the
// order given (callers pass source order).
std::vector<DiagnosticDirective> parse_directives_in_comments(
    std::string_view source, std::span<const syntax::TextRange> comments);

// Directives of every Comment token below `start_node` (callers pass the root, 0).
std::vector<DiagnosticDirective> parse_diagnostic_directives(const syntax::SyntaxTree& tree,
                                                             std::uint32_t start_node = 0);

// True when the directives silence `code` on the 0-based `line`.
bool is_diagnostic_suppressed(std::string_view code, std::uint32_t line,
                              std::span<const DiagnosticDirective> directives);

// True when a directive's code list covers `code` (empty list: every code; a few foreign
// names are accepted as aliases).
bool diagnostic_code_list_matches(std::string_view code, std::span<const std::string> codes);

}  // namespace orvane::engine::annotations
