// How `check` words one problem: the output line of a diagnostic or of a configuration file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/check_stats.hpp"
#include "core/line_index.hpp"
#include "engine/annotations/diagnostic_directives.hpp"
#include "engine/config/report/config_report.hpp"

namespace orvane::cli {

// The path as `check` shows it: relative to `folder` when the folder holds it (compared
// component by component), whole otherwise; invalid UTF-8 shows as U+FFFD.
std::string check_display_path(const std::filesystem::path& folder, const std::filesystem::path& path);

// "error" for 1, "hint" for 4, "warning" for everything else (information included).
std::string_view severity_word(std::uint32_t severity);

// path:line:column: word[code] message, with 0-based line and byte column printed 1-based.
std::string problem_line(std::string_view path, core::LineCol at, std::string_view word,
                         std::string_view code, std::string_view message);

// What one file's reports read and write; built once per file.
struct ReportContext {
  std::set<std::string> disabled_codes;
  std::map<std::string, std::uint32_t> severity_overrides;
  const core::LineIndex& line_map;
  std::span<const engine::annotations::DiagnosticDirective> directives;
  CheckStats& stats;
  bool show_hints = false;
  std::vector<std::string>& lines;
  std::string path;
};

// Appends at most one line and counts the result. A code switched off for the file, one the
// directives silence at its line, and a start past the end of the text (it has no position)
// are neither printed nor counted; hints are counted but printed only with `show_hints`.
void report_diagnostic(ReportContext& context, std::string_view code, std::uint32_t severity, std::uint64_t start,
                       std::string_view message);

// One configuration line: the file's path relative to `folder`, the position of `offset`
// (clamped to the last byte; 1:1 for an empty file), "[config] " and the message.
std::string report_config_problem(const engine::config::ConfigReport& report, const std::filesystem::path& folder,
                                  std::string_view word, std::uint64_t offset, std::string_view message);
// The same with the line table of the report's text, made once for all the file's lines.
std::string report_config_problem(const std::filesystem::path& file, const core::LineIndex& lines,
                                  const std::filesystem::path& folder, std::string_view word, std::uint64_t offset,
                                  std::string_view message);

}  // namespace orvane::cli
