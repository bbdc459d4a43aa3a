// The lines of the profile report, each the message of one info record of its own target.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/profile/profile_timings.hpp"

namespace orvane::cli {

inline constexpr std::string_view PROFILE_LOG_TARGET = "orvane_ls::cli::profile";

std::string stubs_load_line(Nanos load, std::uint64_t classes, std::uint64_t functions);
std::string workspace_scan_line(Nanos scan, std::uint64_t classes, std::uint64_t aliases, std::uint64_t globals);
std::string store_line(Nanos build, std::uint64_t symbols, std::uint64_t functions, std::uint64_t tables);
std::string discovery_line(Nanos discovery, std::uint64_t files);
std::string analyze_all_line(Nanos all, const ProfileTotals& totals);
std::string breakdown_line(const ProfileTotals& totals);
std::string rule_line();
std::string total_line(Nanos total);
std::string slowest_header_line();
std::string slowest_file_line(const FileTiming& timing, std::string_view display_path);
std::string simulation_header_line();
std::string class_scans_line(Nanos average, std::string_view display_path);
std::string global_scans_line(Nanos average);
std::string layer_build_line(Nanos average);
std::string edit_cycle_line(Nanos average);

// Records `line` at info level under the profile target (absent when info is filtered out).
void report_profile_line(const std::string& line);

}  // namespace orvane::cli
