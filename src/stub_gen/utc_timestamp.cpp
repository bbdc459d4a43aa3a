// UTC time text.
#include "stub_gen/utc_timestamp.hpp"

#include <fmt/format.h>

#include <cstdint>

namespace orvane::stub_gen {

namespace {

bool is_leap_year(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

std::string utc_timestamp_text(std::chrono::system_clock::time_point instant) {
  std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(instant.time_since_epoch()).count();
  // duration_cast rounds towards zero: a moment in the last second before the epoch reads 0 too.
  if (seconds < 0) seconds = 0;
  std::int64_t days = seconds / 86400;
  const std::int64_t of_day = seconds % 86400;
  std::int64_t year = 1970;
  while (days >= (is_leap_year(year) ? 366 : 365)) {
    days -= is_leap_year(year) ? 366 : 365;
    ++year;
  }
  const int month_days[12] = {31, is_leap_year(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0;
  while (days >= month_days[month]) days -= month_days[month++];
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", year, month + 1, days + 1, of_day / 3600,
                     of_day % 3600 / 60, of_day % 60);
}

}  // namespace orvane::stub_gen
