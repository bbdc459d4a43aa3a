// The FILE:LINE:COL argument of test-query: splitting it, and the byte offset it names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::cli {

inline constexpr std::string_view kMalformedLocation = "Expected FILE:LINE:COL (1-based)";

struct QueryLocation {
  std::string file;  // as written, a drive letter's colon included
  std::uint32_t line = 0;  // 1-based
  std::uint32_t col = 0;   // 1-based, in bytes
};

// Splits at the last two colons. LINE and COL are an optional '+' and decimal digits up to
// 4294967295, and never 0 (the numbers are 1-based); FILE is not empty. None otherwise.
std::optional<QueryLocation> parse_query_location(std::string_view text);

// The byte offset of the location's line and column in `text`: a column past its line
// lands on the line's end (a carriage return counts as line content), a line past the
// text on the text's end.
std::uint32_t query_offset(std::string_view text, const QueryLocation& location);

}  // namespace orvane::cli
