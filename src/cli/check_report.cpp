// Output lines of `check` and the per-file filter of rule results.
#include "cli/check_report.hpp"

#include <algorithm>

#include "engine/config/path_key.hpp"
#include "engine/diagnostic_codes/diagnostic.hpp"

namespace orvane::cli {

std::string check_display_path(const std::filesystem::path& folder, const std::filesystem::path& path) {
  if (engine::config::path_contains(folder, path)) {
    return engine::config::path_text_lossy(engine::config::path_relative_to(folder, path));
  }
  return engine::config::path_text_lossy(path);
}

std::string_view severity_word(std::uint32_t severity) {
  switch (severity) {
    case engine::diagnostic_codes::SEVERITY_ERROR: return "error";
    case engine::diagnostic_codes::SEVERITY_HINT: return "hint";
    // The counting switch in report_diagnostic has the same default, so an unknown severity is
    // both worded and counted as a warning. Change the two together.
    default: return "warning";
  }
}

std::string problem_line(std::string_view path, core::LineCol at, std::string_view word,
                         std::string_view code, std::string_view message) {
  std::string out;
  // The 32 spare bytes cover seven separator characters and two numbers of up to ten digits, 27 in
  // all.
  out.reserve(path.size() + word.size() + code.size() + message.size() + 32);
  out.append(path);
  out += ':' + std::to_string(std::uint64_t{at.line} + 1) + ':' + std::to_string(std::uint64_t{at.col} + 1) + ": ";
  out.append(word);
  out += '[';
  out.append(code);
  out += "] ";
  out.append(message);
  return out;
}

void report_diagnostic(ReportContext& context, std::string_view code, std::uint32_t severity, std::uint64_t start,
                       std::string_view message) {
  // Checked before the overrides, so a code that is both disabled and given a severity stays
  // silent.
  if (context.disabled_codes.contains(std::string(code))) return;
  if (auto it = context.severity_overrides.find(std::string(code)); it != context.severity_overrides.end()) {
    // The new severity decides the counter, the word and the visibility: an error lowered to a
    // hint counts as a hint and is hidden unless hints are shown.
    severity = it->second;
  }
  // This must precede the 32-bit cast, which would turn a start of 2^32 + 5 into a plausible 5. A
  // start equal to the length passes.
  if (start > context.line_map.text_length()) return;
  const core::LineCol at = context.line_map.line_col(static_cast<std::uint32_t>(start));
  if (engine::annotations::is_diagnostic_suppressed(code, at.line, context.directives)) return;
  switch (severity) {
    case engine::diagnostic_codes::SEVERITY_HINT:
      ++context.stats.hints;
      // The return comes after the count, so the summary can still say how many hints were hidden.
      if (!context.show_hints) return;
      break;
    case engine::diagnostic_codes::SEVERITY_ERROR: ++context.stats.errors; break;
    default: ++context.stats.warnings; break;
  }
  context.lines.push_back(problem_line(context.path, at, severity_word(severity), code, message));
}

std::string report_config_problem(const engine::config::ConfigReport& report, const std::filesystem::path& folder,
                                  std::string_view word, std::uint64_t offset, std::string_view message) {
  return report_config_problem(report.path, core::LineIndex(report.text), folder, word, offset, message);
}

std::string report_config_problem(const std::filesystem::path& file, const core::LineIndex& lines,
                                  const std::filesystem::path& folder, std::string_view word, std::uint64_t offset,
                                  std::string_view message) {
  core::LineCol at;
  if (lines.text_length() > 0) {
    // The length is known to be above zero here, so subtracting one cannot wrap. For a 10-byte
    // file, offset 10 becomes 9.
    at = lines.line_col(static_cast<std::uint32_t>(std::min<std::uint64_t>(offset, lines.text_length() - 1)));
  }
  return problem_line(check_display_path(folder, file), at, word, "config", message);
}

}  // namespace orvane::cli
