// The lines of the profile report: labels padded so that the durations form a column.
#include "cli/profile/profile_report.hpp"

#include "cli/profile/profile_duration.hpp"
#include "platform/log.hpp"

namespace orvane::cli {

namespace {

// Labels of the top block end at column 19, those of the simulation at 28.
constexpr std::size_t kTopLabelWidth = 19;
// The two longest labels padded to this width have 27 characters, which leaves one space before
// the duration column.
constexpr std::size_t kSimulationLabelWidth = 28;

// Pads on the right: "stubs load:" has 11 characters and gets 8 spaces at width 19. A label that
// is already wide enough comes back unchanged. Widths are counted in bytes, so labels must stay
// ASCII to line up.
std::string profile_label(std::string_view label, std::size_t width) {
  std::string out(label);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

// Width 8 serves the duration columns, width 6 the slowest-file lines, and the version without a
// width serves durations inside running text.
std::string profile_d8(Nanos d) { return profile_duration(d, 8); }
std::string profile_d6(Nanos d) { return profile_duration(d, 6); }
std::string profile_d(Nanos d) { return profile_duration(d); }
std::string profile_count(std::uint64_t n) { return std::to_string(n); }

}  // namespace

// The function count is whatever the caller passes; `run_profile` gives the size of the scan
// index's `returns` table.
std::string stubs_load_line(Nanos load, std::uint64_t classes, std::uint64_t functions) {
  return profile_label("stubs load:", kTopLabelWidth) + profile_d8(load) + "  (" + profile_count(classes) + " classes, " +
         profile_count(functions) + " functions)";
}

std::string workspace_scan_line(Nanos scan, std::uint64_t classes, std::uint64_t aliases, std::uint64_t globals) {
  return profile_label("workspace scan:", kTopLabelWidth) + profile_d8(scan) + "  (" + profile_count(classes) + " classes, " +
         profile_count(aliases) + " aliases, " + profile_count(globals) + " globals)";
}

// This label has exactly 19 characters and so gets no padding; a longer one would push its
// duration out of the column unless kTopLabelWidth grew with it.
std::string store_line(Nanos build, std::uint64_t symbols, std::uint64_t functions, std::uint64_t tables) {
  return profile_label("PreResolvedGlobals:", kTopLabelWidth) + profile_d8(build) + "  (" + profile_count(symbols) + " syms, " +
         profile_count(functions) + " funcs, " + profile_count(tables) + " tables)";
}

std::string discovery_line(Nanos discovery, std::uint64_t files) {
  return profile_label("file discovery:", kTopLabelWidth) + profile_d8(discovery) + "  (" + profile_count(files) + " .lua files)";
}

// `all` is the span around the whole file loop, while the parse and analysis figures are sums of
// per-file spans inside it, so the two need not add up to `all`.
std::string analyze_all_line(Nanos all, const ProfileTotals& totals) {
  return profile_label("analyze all files:", kTopLabelWidth) + profile_d8(all) + "  (parse: " + profile_d(totals.parse) +
         ", analysis: " + profile_d(totals.analysis) + ", " + profile_count(totals.diagnostics_count) + " diagnostics)";
}

// These four sums leave out files whose analysis stopped, so together they can fall short of the
// analysis figure on the line before.
std::string breakdown_line(const ProfileTotals& totals) {
  return "  breakdown: build_ir=" + profile_d(totals.build_ir) + "  resolve_types=" + profile_d(totals.resolve_types) +
         "  into_result=" + profile_d(totals.into_result) + "  diagnostics=" + profile_d(totals.diagnostics);
}

// Built by count because the character takes several bytes in UTF-8: 29 characters on screen are
// 87 bytes in the string.
std::string rule_line() {
  std::string out;
  for (int i = 0; i < 29; ++i) out += "\u2500";
  return out;
}

std::string total_line(Nanos total) { return profile_label("TOTAL:", kTopLabelWidth) + profile_d8(total); }

std::string slowest_header_line() { return "Top 10 slowest files:"; }

// The third figure is the sum of the first two: 2 ms of parsing and 5 ms of analysis show a total
// of 7 ms. The path comes last, so its length shifts no column.
std::string slowest_file_line(const FileTiming& timing, std::string_view display_path) {
  return "  " + profile_d6(timing.parse) + " + " + profile_d6(timing.analysis) + " = " + profile_d6(timing.total()) + "  " +
         std::string(display_path);
}

std::string simulation_header_line() { return "\u2500\u2500 Interactive edit simulation \u2500\u2500"; }

// The only simulation measurement that names the file; the lines after it refer to the same one.
std::string class_scans_line(Nanos average, std::string_view display_path) {
  return profile_label("  scan_defclass+built_name:", kSimulationLabelWidth) + profile_d8(average) + " avg (file: " +
         std::string(display_path) + ")";
}

std::string global_scans_line(Nanos average) {
  return profile_label("  scan_globals+annotations:", kSimulationLabelWidth) + profile_d8(average) + " avg";
}

std::string layer_build_line(Nanos average) {
  return profile_label("  build_on_stubs:", kSimulationLabelWidth) + profile_d8(average) + " avg";
}

// This label takes 32 characters with its trailing space, more than the simulation width, so it is
// written out unpadded and its duration starts 4 columns further right.
std::string edit_cycle_line(Nanos average) { return "  full edit cycle (no rebuild): " + profile_d8(average) + " avg"; }

// The line is passed as an argument and not as the format string, so braces in a file path are
// printed as they are.
void report_profile_line(const std::string& line) { platform::log_info(PROFILE_LOG_TARGET, "{}", line); }

}  // namespace orvane::cli
