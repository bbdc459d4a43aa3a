// The UTC time text of the provenance file.
#pragma once

#include <chrono>
#include <string>

namespace orvane::stub_gen {

// YYYY-MM-DDTHH:MM:SSZ for `instant` in the proleptic Gregorian calendar, the year
// at least four digits; fractions dropped, instants before 1970 read as the epoch.
std::string utc_timestamp_text(std::chrono::system_clock::time_point instant);

}  // namespace orvane::stub_gen
