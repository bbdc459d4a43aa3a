// The sections of test-query's report.
#include "cli/test_query/report.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/config/path_key.hpp"

namespace orvane::cli {

namespace queries = engine::analysis::queries;

namespace {

// Renders each query's answer as lines appended to the caller's string, so the order of the calls
// is the order of the sections. Positions arrive as byte offsets, and query_line_col turns them
// into the 1-based pairs that append_line_col prints. Hover, definitions and references print None
// for an empty answer, while absent signatures or completions leave no line.
constexpr std::size_t kShownDocLines = 10;
constexpr std::size_t kShownCompletions = 50;

void append_line_col(std::string& out, core::LineCol at) {
  out += std::to_string(at.line);
  out += ':';
  out += std::to_string(at.col);
}

}  // namespace

core::LineCol query_line_col(const core::LineIndex& lines, std::uint64_t offset) {
  // The minimum is taken in 64 bits before narrowing; cut to 32 bits first, an offset of
  // 4294967301 would turn into 5.
  const auto clamped = static_cast<std::uint32_t>(std::min<std::uint64_t>(offset, lines.text_length()));
  const core::LineCol at = lines.line_col(clamped);
  return {at.line + 1, at.col + 1};
}

void write_hover_section(std::string& out, const std::optional<queries::HoverResult>& hover) {
  if (!hover) {
    out += "hover: None\n";
    return;
  }
  out += "hover: ";
  out += hover->text;
  out += '\n';
  if (!hover->docs) return;
  std::string_view docs = *hover->docs;
  // Stops after ten lines or when nothing is left. "a\n" gives one doc line, because the final
  // newline opens no further one, while "a\n\nb" gives three, the middle one empty.
  for (std::size_t shown = 0; !docs.empty() && shown < kShownDocLines; ++shown) {
    const std::size_t feed = docs.find('\n');
    std::string_view line = docs.substr(0, feed);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out += "  doc: ";
    out += line;
    out += '\n';
    docs = feed == std::string_view::npos ? std::string_view() : docs.substr(feed + 1);
  }
}

void write_definition_section(std::string& out, const std::vector<queries::DefinitionTarget>& targets,
                              const core::LineIndex& lines) {
  if (targets.empty()) {
    out += "definition: None\n";
    return;
  }
  // The count appears only from two targets on, and each target still gets its own line below.
  if (targets.size() >= 2) out += "definitions: " + std::to_string(targets.size()) + " sites\n";
  for (const queries::DefinitionTarget& target : targets) {
    if (const auto* local = target.as_local()) {
      out += "definition: local ";
      append_line_col(out, query_line_col(lines, local->range.start));
    } else if (const auto* external = target.as_external()) {
      // Only the path is shown: `lines` indexes the queried text and can't place an offset of
      // another file.
      out += "definition: external ";
      out += engine::config::path_text_lossy(std::filesystem::path(external->location.path.str()));
    }
    out += '\n';
  }
}

void write_signature_section(std::string& out, const std::optional<queries::CallSignatures>& signatures) {
  if (!signatures) return;
  for (std::size_t i = 0; i < signatures->signatures.size(); ++i) {
    out += "signature[" + std::to_string(i) + "]: ";
    out += signatures->signatures[i].label;
    if (signatures->active_signature && *signatures->active_signature == i) out += " (active)";
    out += '\n';
  }
}

void write_completion_section(std::string& out, const std::optional<std::vector<queries::CompletionItem>>& items) {
  if (!items) return;
  out += "completions: " + std::to_string(items->size()) + " total [";
  // With 60 items the line says 60 total, lists 50 labels and ends in ", ..."; with exactly 50
  // there is no ellipsis. An empty list still prints "completions: 0 total []".
  const std::size_t shown = std::min(items->size(), kShownCompletions);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) out += ", ";
    out += (*items)[i].label;
  }
  if (items->size() > kShownCompletions) out += ", ...";
  out += "]\n";
}

void write_diagnostic_line(std::string& out, std::uint32_t line, std::string_view what) {
  out += "diagnostic:";
  out += std::to_string(line);
  out += ':';
  out += what;
  out += '\n';
}

void write_references_section(std::string& out, const std::optional<std::vector<syntax::TextRange>>& ranges,
                              const core::LineIndex& lines) {
  // No answer and an empty list read the same in the report.
  if (!ranges || ranges->empty()) {
    out += "references: None\n";
    return;
  }
  // Positions become text first because the sort below works on the printed form. Two ranges with
  // the same start are both listed.
  std::vector<std::string> places;
  places.reserve(ranges->size());
  for (const syntax::TextRange& range : *ranges) {
    std::string place;
    append_line_col(place, query_line_col(lines, range.start));
    places.push_back(std::move(place));
  }
  // As texts, byte by byte: "12:1" before "9:1".
  std::sort(places.begin(), places.end());
  out += "references: ";
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (i > 0) out += ", ";
    out += places[i];
  }
  out += '\n';
}

}  // namespace orvane::cli
