// The game-data service's CSV tables: one line is one row, fields split by commas
// with double-quoted fields, and the columns a table needs looked up in its header.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace orvane::stub_gen {

// The fields of one line (without its line ending); never empty. A quoted field
// runs to its closing quote ("" inside stands for one quote) or to the line's end,
// and a trailing comma adds no empty field.
std::vector<std::string> parse_csv_line(std::string_view line);

// The values of the required columns, one inner list per data row, in column order.
using CsvRows = std::vector<std::vector<std::string>>;

// Reads `text` (LF or CR LF lines, header first; empty lines skipped). An empty text
// has no rows; a header lacking a column fails with
// "{table} CSV missing '{column}' column (got: [\"ID\", ...])".
platform::Result<CsvRows> read_csv_columns(std::string_view text, std::string_view table,
                                           const std::vector<std::string_view>& columns);

}  // namespace orvane::stub_gen
