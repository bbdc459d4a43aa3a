// Counts with digit grouping for the command-line summaries.
#pragma once

#include <cstdint>
#include <string>

namespace orvane::cli {

// Decimal digits with "," between groups of three, counted from the right ("1,234,567").
std::string format_thousands(std::uint64_t count);

}  // namespace orvane::cli
