// The FILE:LINE:COL argument of test-query.
#include "cli/test_query/location.hpp"

#include "core/lookups.hpp"

namespace orvane::cli {

namespace {

// Splits the argument from its right end and turns the 1-based position into a byte offset.
// parse_query_location rejects zero in either number, and query_offset relies on that when it
// subtracts one from each.
std::optional<std::uint32_t> location_number(std::string_view piece) {
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : piece) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so the value is at most 4294967295 before the next multiplication
    // and can't overflow 64 bits.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<QueryLocation> parse_query_location(std::string_view text) {
  const std::size_t col_colon = text.rfind(':');
  if (col_colon == std::string_view::npos || col_colon == 0) return std::nullopt;
  // For "C:\a.lua:12:5" the two searches leave "C:\a.lua", 12 and 5. The test for a colon at index
  // 0 above keeps col_colon - 1 from wrapping.
  const std::size_t line_colon = text.rfind(':', col_colon - 1);
  if (line_colon == std::string_view::npos) return std::nullopt;
  const std::string_view file = text.substr(0, line_colon);
  const auto line = location_number(text.substr(line_colon + 1, col_colon - line_colon - 1));
  const auto col = location_number(text.substr(col_colon + 1));
  if (file.empty() || !line || !col || *line == 0 || *col == 0) return std::nullopt;
  return QueryLocation{std::string(file), *line, *col};
}

std::uint32_t query_offset(std::string_view text, const QueryLocation& location) {
  return core::offset_at_line_col(text, location.line - 1, location.col - 1);
}

}  // namespace orvane::cli
