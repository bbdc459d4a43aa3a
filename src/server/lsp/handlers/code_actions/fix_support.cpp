// What every code-action builder shares.
#include "server/lsp/handlers/code_actions/fix_support.hpp"

#include <algorithm>

#include "syntax/unicode.hpp"

namespace orvane::server::lsp::code_actions {

// The object keeps a reference to the URI, a view of the text and plain pointers to the tree and
// the analysis, so what they refer to must outlive it.
ActionDocument::ActionDocument(const std::string& uri_text, std::string_view source, bool utf8_positions,
                               const syntax::SyntaxTree* syntax, const engine::analysis::FileAnalysis* analysis)
    : uri(uri_text), text(source), lines(source), utf8(utf8_positions) {
  // A tree of another text would make every offset of it wrong here.
  if (syntax != nullptr && analysis != nullptr && syntax->source() == source) {
    tree = syntax;
    file = analysis;
  }
}

// An empty range at the offset replaces nothing, so the edit is a pure insertion.
TextEdit ActionDocument::insert_at(std::uint64_t offset, std::string text_to_insert) const {
  return TextEdit{range_of(offset, offset), std::move(text_to_insert)};
}

TextEdit ActionDocument::replace(std::uint64_t start, std::uint64_t end, std::string new_text) const {
  return TextEdit{range_of(start, end), std::move(new_text)};
}

std::uint32_t ActionDocument::line_of(std::uint64_t offset) const {
  return offset_to_line_col(text, lines, offset).line;
}

// A line past the last gives an empty view, so callers need no bounds check of their own.
std::string_view ActionDocument::line_text(std::uint32_t line) const {
  if (line >= lines.line_count()) return {};
  const std::uint32_t start = lines.line_start(line);
  return text.substr(start, lines.line_end(line) - start);
}

namespace {
// UTF-8 continuation bytes have the form 10xxxxxx. In "é" (C3 A9), offset 1 holds A9, and A9 & C0
// is 80, so a cut there is refused. The end of the text is a valid boundary and is never indexed.
bool splits_character(std::string_view text, std::uint64_t at) {
  return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}
}  // namespace

// With start <= end, testing `end` against the size bounds both offsets. An empty range inside the
// text gives an empty view, not none.
std::optional<std::string_view> ActionDocument::slice(std::uint64_t start, std::uint64_t end) const {
  if (start > end || end > text.size() || splits_character(text, start) || splits_character(text, end)) {
    return std::nullopt;
  }
  return text.substr(start, end - start);
}

// The result holds a reference to `diagnostic`, so that JSON value must live as long as the result
// and must not be a temporary.
std::optional<ContextDiagnostic> read_context_diagnostic(const ActionDocument& doc, const Json& diagnostic) {
  if (!diagnostic.is_object()) return std::nullopt;
  const auto code = diagnostic.find("code");
  const auto source = diagnostic.find("source");
  // A numeric code is turned away here, since the fixes are chosen by a string code.
  if (code == diagnostic.end() || !code->is_string()) return std::nullopt;
  if (source == diagnostic.end() || !source->is_string() || source->get_ref<const std::string&>() != "orvane_ls") {
    return std::nullopt;
  }
  const auto range_json = diagnostic.find("range");
  if (range_json == diagnostic.end()) return std::nullopt;
  const auto range = range_from_json(*range_json);
  if (!range) return std::nullopt;
  // The message starts empty and stays so when it is absent or not a string; that alone does not
  // reject the diagnostic, and a fix that needs the message then finds no match.
  ContextDiagnostic out{diagnostic, code->get<std::string>(), "", *range};
  if (const auto message = diagnostic.find("message"); message != diagnostic.end() && message->is_string()) {
    out.message = message->get<std::string>();
  }
  out.start = doc.offset_of(range->start);
  out.end = doc.offset_of(range->end);
  // A line past the last belongs to a text that changed since: clamped, it would point at
  // the end of this one.
  const std::uint32_t lines = doc.lines.line_count();
  out.usable = range->start.line < lines && range->end.line < lines && doc.slice(out.start, out.end).has_value();
  return out;
}

// The client's diagnostic is copied into the action, which therefore does not depend on the
// lifetime of the reference in `diagnostic`.
Json quick_fix_action(const std::string& uri, const ContextDiagnostic& diagnostic, std::string title,
                      std::vector<TextEdit> edits) {
  return Json{{"title", std::move(title)},
              {"kind", "quickfix"},
              {"diagnostics", Json::array({diagnostic.json})},
              {"edit", build_workspace_edit(uri, edits)}};
}

Json quick_fix_action(const std::string& uri, const ContextDiagnostic& diagnostic, std::string title, TextEdit edit) {
  // Naming the vector type selects the overload above, which builds the action.
  return quick_fix_action(uri, diagnostic, std::move(title), std::vector<TextEdit>{std::move(edit)});
}

// ---- text helpers

namespace {
// Length of the white-space character at `at`, 0 when there is none.
std::size_t ws_length_at(std::string_view text, std::size_t at) {
  const auto d = syntax::unicode::decode_utf8_at(text, at);
  // An invalid sequence counts as no white space, so trimming stops at it and keeps its bytes.
  return d.valid && syntax::unicode::is_white_space(d.code_point) ? d.length : 0;
}
}  // namespace

std::string_view trim_ws_start(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t n = ws_length_at(text, at);
    if (n == 0) break;
    at += n;
  }
  return text.substr(at);
}

std::string_view trim_ws(std::string_view text) { return syntax::unicode::trim_white_space(text); }

// Scans forward and remembers the end of the last character that is not white space. For "a b  ",
// `keep` becomes 1 after "a" and 3 after "b", and the two trailing spaces leave it there, so the
// result is "a b".
std::string_view trim_ws_end(std::string_view text) {
  std::size_t keep = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t n = ws_length_at(text, at);
    if (n == 0) {
      // At least one byte is consumed, so the loop still advances if the decoder reports a length
      // of 0.
      at += std::max<std::uint32_t>(1, syntax::unicode::decode_utf8_at(text, at).length);
      keep = at;
    } else {
      at += n;
    }
  }
  return text.substr(0, keep);
}

// Trimming the start leaves a suffix, so the difference in size is the length of the indentation:
// for "  x" it is 3 - 1 = 2.
std::string_view leading_ws(std::string_view line) { return line.substr(0, line.size() - trim_ws_start(line).size()); }

// Empty text counts as all white space too; callers that need a real character must check the
// length first.
bool all_ws(std::string_view text) { return trim_ws_start(text).empty(); }

// ASCII only: a byte of a multi-byte character is not a word byte.
bool is_word_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The result has at least one element: empty text gives one empty line, and "a\n" gives "a" and
// "". A "\r" stays at the end of its line, and the views point into `text`.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t from = 0;
  while (true) {
    const std::size_t nl = text.find('\n', from);
    if (nl == std::string_view::npos) {
      out.push_back(text.substr(from));
      return out;
    }
    out.push_back(text.substr(from, nl - from));
    from = nl + 1;
  }
}

std::optional<std::string_view> quoted_name_after(std::string_view message, std::string_view prefix) {
  // The length test ensures that the final quote lies after the prefix and is not part of it. A
  // message that is the prefix plus one quote passes and gives an empty name, which callers must
  // handle.
  if (message.size() <= prefix.size() || !message.starts_with(prefix) || message.back() != '\'') return std::nullopt;
  return message.substr(prefix.size(), message.size() - prefix.size() - 1);
}

std::optional<syntax::SyntaxNode> node_with_range(const syntax::SyntaxTree& tree, syntax::SyntaxKind kind,
                                                  std::uint32_t start, std::uint32_t end) {
  // Walks the tree from the root on each call. Nodes without a text range are passed over.
  for (const syntax::SyntaxNode node : tree.root().descendant_nodes()) {
    if (node.kind() != kind) continue;
    const auto r = node.text_range();
    if (r && r->start == start && r->end == end) return node;
  }
  return std::nullopt;
}

}  // namespace orvane::server::lsp::code_actions
