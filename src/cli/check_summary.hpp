// The end of `check`: the summary on standard error and the exit status it implies.
#pragma once

#include <cstdint>
#include <string>

#include "cli/check_stats.hpp"

namespace orvane::cli {

// The summary lines, each ending in a newline. `unreadable` counts the files the workspace
// scan could not read and `unlisted` the folders it could not list; with any, "No issues
// found" gives way to the lines about them.
std::string check_summary(const CheckStats& totals, double seconds, bool show_hints, std::uint64_t unreadable,
                          std::uint64_t unlisted = 0);

// The status the run ends with: 1 for unreadable files or folders, errors, warnings, or hints
// that were shown; 0 otherwise.
int check_status(const CheckStats& totals, bool show_hints, std::uint64_t unreadable, std::uint64_t unlisted = 0);

}  // namespace orvane::cli
