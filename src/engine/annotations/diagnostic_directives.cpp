// Parsing `---@diagnostic` comments into directives, and the test whether they silence a code.
#include "engine/annotations/diagnostic_directives.hpp"

#include <algorithm>
#include <optional>

#include "core/line_index.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {
namespace {

// Reads `---@diagnostic` comments into directives and decides whether they silence a code on a
// line. Comment ranges are taken from the tree, each text is searched for the marker, split into
// keyword and codes, and given the marker's line last. The suppression test needs only the
// resulting list: directives bound to one line are tried first, then the disable and enable
// entries are replayed in list order, so the list must be in source order. Blanks are six fixed
// ASCII characters, independent of the locale.
bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim_ascii_space(std::string_view s) {
  while (!s.empty() && is_ascii_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_ascii_space(s.back())) s.remove_suffix(1);
  return s;
}

constexpr std::string_view MARKER_TAG = "@diagnostic";

}  // namespace

std::optional<DiagnosticMarker> find_diagnostic_marker(std::string_view text) {
  // The search resumes one character after each hyphen, so in "----@diagnostic" the attempt at 0
  // fails and the marker is found at 1.
  for (std::size_t pos = text.find('-'); pos != std::string_view::npos;
       pos = text.find('-', pos + 1)) {
    if (text.compare(pos, 3, "---") != 0) continue;
    std::size_t at = pos + 3;
    if (at < text.size() && text[at] == ' ') ++at;
    // The three hyphens matched in full, so `at` is at most the text's size and the subtraction
    // can't wrap.
    if (text.size() - at >= MARKER_TAG.size() && text.compare(at, MARKER_TAG.size(), MARKER_TAG) == 0) {
      return DiagnosticMarker{pos, text.substr(at + MARKER_TAG.size())};
    }
  }
  return std::nullopt;
}

std::vector<std::string_view> directive_codes(std::string_view code_list) {
  // The remark is cut off before the split, so commas inside it yield no codes.
  code_list = code_list.substr(0, code_list.find("--"));
  std::vector<std::string_view> codes;
  while (!code_list.empty()) {
    const std::size_t comma = code_list.find(',');
    std::string_view piece = trim_ascii_space(code_list.substr(0, comma));
    // Only the first word of a piece counts: "unused-local for now" gives "unused-local".
    piece = piece.substr(0, static_cast<std::size_t>(std::find_if(piece.begin(), piece.end(), is_ascii_space) - piece.begin()));
    if (!piece.empty()) codes.push_back(piece);
    // The last piece must leave the loop here: npos + 1 wraps to 0, so nothing would be removed
    // and the loop would never end.
    if (comma == std::string_view::npos) break;
    code_list.remove_prefix(comma + 1);
  }
  return codes;
}

std::optional<DiagnosticDirective> parse_directive_comment(std::string_view comment_text) {
  auto marker = find_diagnostic_marker(comment_text);
  if (!marker) return std::nullopt;
  std::string_view rest = trim_ascii_space(marker->rest);
  // Without a colon the whole rest must be the keyword and the code list stays empty, which covers
  // every code.
  std::string_view keyword = rest;
  std::string_view code_list;
  if (auto colon = rest.find(':'); colon != std::string_view::npos) {
    keyword = trim_ascii_space(rest.substr(0, colon));
    code_list = rest.substr(colon + 1);
  }
  DiagnosticDirective d;
  if (keyword == "disable") {
    d.kind = DIRECTIVE_DISABLE;
  } else if (keyword == "enable") {
    d.kind = DIRECTIVE_ENABLE;
  } else if (keyword == "disable-line") {
    d.kind = DIRECTIVE_DISABLE_LINE;
  } else if (keyword == "disable-next-line") {
    d.kind = DIRECTIVE_DISABLE_NEXT_LINE;
  } else {
    return std::nullopt;
  }
  for (const std::string_view code : directive_codes(code_list)) d.codes.emplace_back(code);
  return d;
}

std::vector<DiagnosticDirective> parse_directives_in_comments(
    std::string_view source, std::span<const syntax::TextRange> comments) {
  std::vector<DiagnosticDirective> out;
  std::optional<core::LineIndex> lines;  // built only when a directive is found
  for (const auto& range : comments) {
    // A range that doesn't fit the source is skipped, as substr throws for a start past the end.
    if (range.start > range.end || range.end > source.size()) continue;
    std::string_view text = source.substr(range.start, range.end - range.start);
    auto marker = find_diagnostic_marker(text);
    if (!marker) continue;
    auto directive = parse_directive_comment(text);
    if (!directive) continue;
    if (!lines) lines.emplace(source);
    // The marker's offset is added to the comment's start, so a marker further down in a
    // multi-line comment gets its own line.
    directive->line = lines->line_col(static_cast<std::uint32_t>(range.start + marker->position)).line;
    out.push_back(std::move(*directive));
  }
  return out;
}

std::vector<DiagnosticDirective> parse_diagnostic_directives(const syntax::SyntaxTree& tree,
                                                             std::uint32_t start_node) {
  std::vector<syntax::TextRange> comments;
  if (start_node >= tree.nodes().size()) return {};
  if (start_node == 0) {
    // Every token descends from the root, in text order: read the token columns directly
    // instead of walking the tree (this runs on every edit of an open document).
    const auto tokens = tree.tokens();
    for (std::uint32_t i = 0; i < tokens.size(); ++i) {
      if (tree.token_kind(i) != syntax::SyntaxKind::Comment) continue;
      const syntax::TokenData t = tree.token_data(i);
      comments.push_back(syntax::TextRange{t.start, t.end});
    }
    return parse_directives_in_comments(tree.source(), comments);
  }
  for (const auto& element : syntax::SyntaxNode(&tree, start_node).descendants()) {
    if (element.is_token() && element.kind() == syntax::SyntaxKind::Comment) {
      comments.push_back(element.as_token().text_range());
    }
  }
  return parse_directives_in_comments(tree.source(), comments);
}

bool diagnostic_code_list_matches(std::string_view code, std::span<const std::string> codes) {
  if (codes.empty()) return true;
  for (const auto& entry : codes) {
    if (entry == code) return true;
    // The aliases work one way: a directive naming "param-type-mismatch" covers "type-mismatch",
    // but not the reverse.
    if (entry == "param-type-mismatch" && code == "type-mismatch") return true;
    if (entry == "return-type-mismatch" && code == "return-mismatch") return true;
    if (entry == "invisible" && (code == "access-protected" || code == "access-private")) return true;
  }
  return false;
}

bool is_diagnostic_suppressed(std::string_view code, std::uint32_t line,
                              std::span<const DiagnosticDirective> directives) {
  for (const auto& d : directives) {
    const bool applies = (d.kind == DIRECTIVE_DISABLE_LINE && d.line == line) ||
                         (d.kind == DIRECTIVE_DISABLE_NEXT_LINE &&
                          static_cast<std::uint64_t>(d.line) + 1 == line);
    // A match here settles the answer, whatever an enable directive says.
    if (applies && diagnostic_code_list_matches(code, d.codes)) return true;
  }
  bool silenced = false;
  for (const auto& d : directives) {
    if (d.line > line) continue;
    if (d.kind != DIRECTIVE_DISABLE && d.kind != DIRECTIVE_ENABLE) continue;
    if (!diagnostic_code_list_matches(code, d.codes)) continue;
    silenced = d.kind == DIRECTIVE_DISABLE;
  }
  return silenced;
}

}  // namespace orvane::engine::annotations
