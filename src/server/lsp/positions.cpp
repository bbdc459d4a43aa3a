// Offset and position conversions.
#include "server/lsp/positions.hpp"

#include <algorithm>
#include <cmath>

#include "platform/log.hpp"
#include "server/lsp/utf8_text.hpp"

namespace orvane::server::lsp {

namespace {

// Converts between byte offsets in a text and the line and character positions of the protocol,
// and reads and writes those positions as JSON. A column counts bytes when `utf8` is set and
// UTF-16 units otherwise, so the same flag has to be used in both directions. Offsets are clamped
// into the text and positions beyond it land on its end, so stale values from either side still
// give a result. JSON input is stricter: a missing or malformed part makes the whole value empty.
constexpr std::string_view kPositionsTarget = "orvane_lsp::lsp";

// A whole number from 0 to 4294967295 under `key`; nothing for anything else.
std::optional<std::uint32_t> json_u32(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return std::nullopt;
  // nlohmann counts unsigned numbers as integers as well, so this test comes first and reads them
  // without a signed conversion.
  if (it->is_number_unsigned()) {
    const auto v = it->get<std::uint64_t>();
    if (v > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(v);
  }
  if (it->is_number_integer()) {
    const auto v = it->get<std::int64_t>();
    if (v < 0 || v > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(v);
  }
  if (it->is_number_float()) {
    // JSON has one kind of number: 3.0 is the whole number 3, 2.5 is no position.
    const double v = it->get<double>();
    // Written as a negated range test so that NaN, for which every comparison is false, is
    // rejected too.
    if (!(v >= 0 && v <= 4294967295.0) || std::floor(v) != v) return std::nullopt;
    return static_cast<std::uint32_t>(v);
  }
  return std::nullopt;
}

// Walks the line from `from` to UTF-16 column `character`: the first character start at
// or past that column, or the line's end.
std::uint32_t walk_to_utf16_column(std::string_view text, ColumnStop from, std::size_t line_end,
                                   std::uint32_t character) {
  std::size_t units = from.column;
  std::size_t i = from.offset;
  while (i < line_end) {
    if (units >= character) return static_cast<std::uint32_t>(i);
    const std::size_t len = std::max<std::size_t>(1, utf8_sequence_length(text, i));
    // A character of four UTF-8 bytes takes two UTF-16 units. If one starts the line, column 1
    // points into its middle and the walk returns offset 4, just behind it.
    units += len == 4 ? 2 : 1;
    i += len;
  }
  return static_cast<std::uint32_t>(line_end);
}

bool is_word_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// "end" ends at `at`, not preceded by an identifier character.
bool end_keyword_before(std::string_view text, std::size_t at) {
  // The length test keeps the subtraction from wrapping. "end" and "x end" pass, "friend" does
  // not, because a word character precedes it.
  if (at < 3 || text.substr(at - 3, 3) != "end") return false;
  if (at == 3) return true;
  return !is_word_byte(static_cast<unsigned char>(text[at - 4]));
}

}  // namespace

void to_json(nlohmann::json& j, const Position& p) {
  j = nlohmann::json{{"line", p.line}, {"character", p.character}};
}

void to_json(nlohmann::json& j, const Range& r) { j = nlohmann::json{{"start", r.start}, {"end", r.end}}; }

std::optional<Position> position_from_json(const nlohmann::json& j) {
  if (!j.is_object()) return std::nullopt;
  auto line = json_u32(j, "line");
  auto character = json_u32(j, "character");
  if (!line || !character) return std::nullopt;
  return Position{*line, *character};
}

std::optional<Range> range_from_json(const nlohmann::json& j) {
  if (!j.is_object()) return std::nullopt;
  auto start = j.find("start");
  auto end = j.find("end");
  if (start == j.end() || end == j.end()) return std::nullopt;
  auto from = position_from_json(*start);
  auto to = position_from_json(*end);
  if (!from || !to) return std::nullopt;
  return Range{*from, *to};
}

std::optional<std::vector<Position>> positions_from_json(const nlohmann::json& j) {
  if (!j.is_array()) return std::nullopt;
  std::vector<Position> out;
  out.reserve(j.size());
  for (const auto& element : j) {
    auto p = position_from_json(element);
    // One bad element rejects the whole array, so results never shift against the positions asked
    // for.
    if (!p) return std::nullopt;
    out.push_back(*p);
  }
  return out;
}

std::uint32_t clamp_offset(std::string_view text, std::uint64_t offset) {
  if (offset > text.size()) {
    platform::log_debug(kPositionsTarget, "clamping stale offset {} to text len {}", offset, text.size());
  }
  if (offset >= text.size()) return static_cast<std::uint32_t>(text.size());
  // Steps back over continuation bytes to the start of the character: in a text of one two-byte
  // character, offset 1 becomes 0.
  std::size_t o = static_cast<std::size_t>(offset);
  while (o > 0 && (static_cast<unsigned char>(text[o]) & 0xC0) == 0x80) --o;
  return static_cast<std::uint32_t>(o);
}

LineCol offset_to_line_col(std::string_view text, const LineTable& lines, std::uint64_t offset) {
  return lines.line_col(clamp_offset(text, offset));
}

Position offset_to_position(std::string_view text, const LineTable& lines, std::uint64_t offset,
                            bool utf8) {
  const std::uint32_t clamped = clamp_offset(text, offset);
  const LineCol lc = lines.line_col(clamped);
  if (utf8) return Position{lc.line, lc.col};
  // `lc.col` counts bytes, so subtracting it gives the line's start. The units before the offset
  // less the units before that start are the UTF-16 column.
  const std::uint32_t line_start = clamped - lc.col;
  return Position{lc.line, lines.utf16_units_before(text, clamped) - lines.utf16_units_before(text, line_start)};
}

Range offsets_to_range(std::string_view text, const LineTable& lines, std::uint64_t start,
                       std::uint64_t end, bool utf8) {
  return Range{offset_to_position(text, lines, start, utf8), offset_to_position(text, lines, end, utf8)};
}

// Finds the line by scanning for newlines, for callers without a line table; the cost grows with
// the line number.
std::uint32_t position_to_offset(std::string_view text, Position position, bool utf8) {
  // Walk to the requested line.
  std::size_t line_start = 0;
  for (std::uint32_t line = 0; line < position.line; ++line) {
    const auto nl = text.find('\n', line_start);
    // The text has fewer lines than asked for, so the position maps to its end.
    if (nl == std::string_view::npos) return static_cast<std::uint32_t>(text.size());
    line_start = nl + 1;
  }
  auto nl = text.find('\n', line_start);
  const std::size_t line_end = nl == std::string_view::npos ? text.size() : nl;
  // A column past the line's end stops before the newline and does not run into the next line.
  if (utf8) return static_cast<std::uint32_t>(line_start + std::min<std::size_t>(position.character, line_end - line_start));
  return walk_to_utf16_column(text, ColumnStop{static_cast<std::uint32_t>(line_start), 0}, line_end,
                              position.character);
}

std::uint32_t position_to_offset(std::string_view text, const LineTable& lines, Position position, bool utf8) {
  if (position.line >= lines.line_count()) return static_cast<std::uint32_t>(text.size());
  const std::uint32_t line_start = lines.line_start(position.line);
  const std::uint32_t line_end = lines.line_end(position.line);
  if (utf8) return line_start + std::min(position.character, line_end - line_start);
  // Starts at a stop the table supplies for this column, which need not be the line's start.
  return walk_to_utf16_column(text, lines.utf16_walk_start(text, position.line, position.character), line_end,
                              position.character);
}

std::uint32_t encoded_width_of_span(std::string_view text, std::uint64_t start, std::uint64_t length,
                                    bool utf8) {
  // In UTF-8 the byte length already is the width; it is only capped to fit the result.
  if (utf8) return static_cast<std::uint32_t>(std::min<std::uint64_t>(length, UINT32_MAX));
  // The sum saturates instead of wrapping, so a huge length reaches to the end of the text. A span
  // over one two-byte character has width 1 here and 2 in UTF-8.
  const std::uint64_t raw_end = start > UINT64_MAX - length ? UINT64_MAX : start + length;
  const std::uint32_t end = clamp_offset(text, raw_end);
  std::uint32_t from = clamp_offset(text, start);
  if (from > end) from = end;
  return static_cast<std::uint32_t>(utf16_length(text, from, end));
}

bool ends_with_end_keyword(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  // With "end" right before the offset the word check alone decides, so "send" is refused at once.
  if (offset >= 3 && text.substr(offset - 3, 3) == "end") return end_keyword_before(text, offset);
  std::size_t at = offset;
  while (at > 0 && (text[at - 1] == ')' || text[at - 1] == ',' || text[at - 1] == ';')) --at;
  // Nothing was stripped, so there is no second place to look. For "end)," the loop strips two
  // characters and the check runs right behind "end".
  if (at == offset || at < 3) return false;
  return end_keyword_before(text, at);
}

}  // namespace orvane::server::lsp
