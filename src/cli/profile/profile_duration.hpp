// The durations of the profile report, right-aligned in a column of a given width.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace orvane::cli {

// `platform::duration_text` with leading spaces up to `width` characters (the micro sign is
// one); a longer text, or a width of 0, gives the text alone.
std::string profile_duration(std::chrono::nanoseconds d, std::size_t width = 0);

}  // namespace orvane::cli
