// CSV lines and tables of the game-data service.
#include "stub_gen/globals_csv/csv_table.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace orvane::stub_gen {

std::vector<std::string> parse_csv_line(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  while (true) {
    // A quote is special only as the first character of a field: `ab"c,d` gives `ab"c` and `d`. An
    // empty line gives one empty field.
    if (at >= line.size() || line[at] != '"') {
      const std::size_t comma = line.find(',', at);
      if (comma == std::string_view::npos) {
        fields.emplace_back(line.substr(at));
        return fields;
      }
      fields.emplace_back(line.substr(at, comma - at));
      at = comma + 1;
      // A comma at the very end adds no empty field, so "a,b," gives two; `read_csv_columns` fills
      // in what a row lacks.
      if (at == line.size()) return fields;
      continue;
    }
    std::string field;
    ++at;
    while (at < line.size()) {
      if (line[at] == '"') {
        // A doubled quote stands for one quote, so `"a""b"` reads as `a"b`. A field whose quote is
        // never closed takes the rest of the line.
        if (at + 1 < line.size() && line[at + 1] == '"') {
          field.push_back('"');
          at += 2;
          continue;
        }
        ++at;
        break;
      }
      field.push_back(line[at++]);
    }
    fields.push_back(std::move(field));
    if (at < line.size() && line[at] == ',') {
      ++at;
      if (at == line.size()) return fields;
    }
    if (at >= line.size()) return fields;
  }
}

namespace {

// A header field as a quoted list item: quotes, backslashes and control characters escaped.
std::string csv_header_item(std::string_view field) {
  std::string out = "\"";
  for (const char c : field) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          out += fmt::format("\\u{{{:x}}}", byte);
        } else {
          out.push_back(c);
        }
    }
  }
  return out + "\"";
}

std::string csv_header_list(const std::vector<std::string>& header) {
  std::string out = "[";
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (i > 0) out += ", ";
    out += csv_header_item(header[i]);
  }
  return out + "]";
}

}  // namespace

platform::Result<CsvRows> read_csv_columns(std::string_view text, std::string_view table,
                                           const std::vector<std::string_view>& columns) {
  CsvRows rows;
  // Empty text is a table without rows and not an error, although no column could be found in it.
  if (text.empty()) return rows;
  std::vector<std::size_t> indexes;
  bool header_read = false;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) {
      end = text.size();
    } else if (end > at && text[end - 1] == '\r') {
      --end;
    }
    const std::string_view line = text.substr(at, end - at);
    at = next;
    // The first line is the header even when it is blank, in which case the first requested column
    // is reported as missing.
    if (!header_read) {
      header_read = true;
      const std::vector<std::string> header = parse_csv_line(line);
      for (const std::string_view column : columns) {
        const auto found = std::find(header.begin(), header.end(), column);
        if (found == header.end()) {
          return platform::fail(
              fmt::format("{} CSV missing '{}' column (got: {})", table, column, csv_header_list(header)));
        }
        // Indexes follow the order of `columns`, not of the header. With header "id,name,flag" and
        // columns "flag", "id" they are 2 and 0, so the line "7,x,1" becomes the row "1", "7".
        indexes.push_back(static_cast<std::size_t>(found - header.begin()));
      }
      continue;
    }
    if (line.empty()) continue;
    std::vector<std::string> fields = parse_csv_line(line);
    std::vector<std::string>& row = rows.emplace_back();
    // Short lines are padded with empty strings, so each row has exactly one value per requested
    // column and callers can index it by column position.
    for (const std::size_t index : indexes) row.push_back(index < fields.size() ? std::move(fields[index]) : "");
  }
  return rows;
}

}  // namespace orvane::stub_gen
