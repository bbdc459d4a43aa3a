// The three `---@diagnostic` comments that silence a diagnostic: on its line, on the line
// above, for the whole file; each extends a matching comment that is already there.
#include <string>

#include "engine/annotations/diagnostic_directives.hpp"
#include "server/lsp/handlers/code_actions/fix_families.hpp"

namespace orvane::server::lsp::code_actions {
namespace {

// The line without a "\r" that ends it: a comment written after the "\r" would start a line
// of its own for Lua and silence the wrong one.
std::string_view line_before_cr(std::string_view line) {
  return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

Json suppression_action(const ActionDocument& doc, const ContextDiagnostic& d, std::string title, TextEdit edit) {
  return quick_fix_action(doc.uri, d, std::move(title), std::move(edit));
}

}  // namespace

std::optional<std::string_view> find_diagnostic_directive(std::string_view line_text, std::string_view keyword,
                                                          bool whole_line) {
  const auto marker = engine::annotations::find_diagnostic_marker(line_text);
  if (!marker || (whole_line && marker->position != 0)) return std::nullopt;
  const std::string_view rest = marker->rest;
  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos || trim_ws(rest.substr(0, colon)) != keyword) return std::nullopt;
  return rest.substr(colon + 1);
}

TextEdit append_code_to_directive(const ActionDocument& doc, std::uint32_t line, std::size_t column,
                                  std::string_view code_list, std::string_view code) {
  bool listed = false;
  for (std::string_view rest = code_list;;) {
    const std::size_t comma = rest.find(',');
    if (trim_ws(rest.substr(0, comma)) == code) listed = true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  const std::uint64_t at = doc.lines.line_start(line) + column;
  return doc.insert_at(at, listed ? std::string() : ", " + std::string(code));
}

TextEdit insert_disable_next_line(const ActionDocument& doc, std::uint32_t line, std::string_view code) {
  const std::string indent(leading_ws(doc.line_text(line)));
  const std::uint64_t at = line < doc.lines.line_count() ? doc.lines.line_start(line) : doc.text.size();
  return doc.insert_at(at, indent + "---@diagnostic disable-next-line: " + std::string(code) + "\n");
}

std::vector<Json> suppression_actions(const ActionDocument& doc, const ContextDiagnostic& d) {
  std::vector<Json> out;
  const std::string& code = d.code;
  // The line of the clamped start: a line past the end is the last line.
  const std::uint32_t line = doc.line_of(d.start);
  const std::string_view text = doc.line_text(line);

  // On this line.
  const std::string_view kept = trim_ws_end(text);
  if (const auto list = find_diagnostic_directive(kept, "disable-line", false)) {
    out.push_back(suppression_action(doc, d, "Disable `" + code + "` on this line",
                                     append_code_to_directive(doc, line, kept.size(), *list, code)));
  } else {
    const std::uint64_t at = doc.lines.line_start(line) + line_before_cr(text).size();
    out.push_back(suppression_action(doc, d, "Disable `" + code + "` on this line",
                                     doc.insert_at(at, " ---@diagnostic disable-line: " + code)));
  }

  // For this line, from the line above.
  std::optional<TextEdit> above;
  if (line > 0) {
    const std::string_view previous = doc.line_text(line - 1);
    if (const auto list = find_diagnostic_directive(trim_ws(previous), "disable-next-line", true)) {
      above = append_code_to_directive(doc, line - 1, trim_ws_end(previous).size(), *list, code);
    }
  }
  out.push_back(suppression_action(doc, d, "Disable `" + code + "` for this line (above)",
                                   above ? std::move(*above) : insert_disable_next_line(doc, line, code)));

  // For the whole file: a file-level comment among the leading comment and blank lines.
  std::optional<TextEdit> file_edit;
  for (std::uint32_t i = 0; i < doc.lines.line_count(); ++i) {
    const std::string_view whole = doc.line_text(i);
    const std::string_view t = trim_ws(whole);
    if (const auto list = find_diagnostic_directive(t, "disable", true)) {
      file_edit = append_code_to_directive(doc, i, trim_ws_end(whole).size(), *list, code);
      break;
    }
    if (!(t.empty() || t.starts_with("---") || t.starts_with("#!"))) break;
  }
  out.push_back(suppression_action(doc, d, "Disable `" + code + "` for this file",
                                   file_edit ? std::move(*file_edit)
                                             : doc.insert_at(0, "---@diagnostic disable: " + code + "\n")));
  return out;
}

}  // namespace orvane::server::lsp::code_actions
