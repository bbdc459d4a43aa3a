// The end of `check`: the summary on standard error and the exit status it implies.
#pragma once

#include <cstdint>
#include <string>

#include "cli/check_stats.hpp"

namespace orvane::cli {

// The summary lines, each ending in a newline. `unreadable` counts the files the workspace
// scan could not read; with any, "No issues found" gives way to the line about them.
std::string check_summary(const CheckStats& totals, double seconds, bool show_hints, std::uint64_t unreadable);

// The status the run ends with: 1 for unreadable files, errors, warnings, or hints that were
// shown; 0 otherwise.
int check_status(const CheckStats& totals, bool show_hints, std::uint64_t unreadable);

}  // namespace orvane::cli
